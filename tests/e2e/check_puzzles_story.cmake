# Runs the Observatory's story board from a configuration that starts in the
# Observatory, then checks the board opened from the easel, its shutter
# rolled up and down, the sketches were picked up and put down, and the
# level's "StoryDone" reached the easel's script; the frames of the open
# panel were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.2 enter"
  "DEMO: puzzle story board"
  "MvSFX_s3_sc8_wooden_shutter_rolls"
  "MvSFX_gen_ObjectPickup"
  "MvSFX_gen_CloseLook"
  "MvSFX_s3_sc8_wooden_shutter_shuts"
  "DEMO: observatory story done")
xe_expect_clean_log()
# Twelve sketches picked up and put down, none swapped.
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_gen_ObjectPickup" picked "${log}")
list(LENGTH picked got)
if(NOT got EQUAL 12)
  message(FATAL_ERROR "${got} sketches were picked up, not 12")
endif()
xe_expect_frames(puzzles-story-shutter.png puzzles-story-open.png puzzles-story-full.png
  puzzles-story-diagram.png)
message("puzzles story: ok")
