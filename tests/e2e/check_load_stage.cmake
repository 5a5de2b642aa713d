# Runs the game with a configuration that names a start stage, then checks the
# title screen went straight to the stage loader, the music was cleared over
# 200 updates, and the stage's group loaded before the level.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "LoadingThreadProc(): Common Resource Loaded"
  "handle_titlescreen_state(): CFG_FILE: Directly starting level"
  "LoadingThreadProc(): Starting to Load Stage0"
  "LoadingThreadProc(): Stage0 Resource Loaded"
  "handle_res_loader_state(): Resource Loader Finished")
if(NOT out MATCHES "music: fade out [0-9]+ Loading speed 0.005 stop")
  message(FATAL_ERROR "the title music was not cleared over 200 updates")
endif()
xe_expect_frames(load-stage-loader.png load-stage-level.png)
message("load stage: ok")
