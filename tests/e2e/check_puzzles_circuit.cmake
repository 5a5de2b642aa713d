# Runs the Workshop's electric circuit on a fresh per-user folder, started
# in the Workshop by the configuration, then checks the piece was picked up
# and set down, the level learnt "PowerOn" (the lights came on) only after
# the swap, and the frames were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.1 enter"
  "DEMO: puzzle electric circuit"
  "MvSFX_gen_ObjectPickup"
  "MvSFX_gen_ObjectInInv"
  "DEMO: workshop power on"
  "DEMO: workshop lights")
xe_expect_clean_log()
string(FIND "${log}" "MvSFX_gen_ObjectInInv" swapped)
string(SUBSTRING "${log}" 0 ${swapped} before)
if(before MATCHES "DEMO: workshop power on")
  message(FATAL_ERROR "the power came on before the circuit was mended")
endif()
xe_expect_frames(puzzles-circuit-open.png puzzles-circuit-solved.png puzzles-circuit-lit.png)
message("puzzles circuit: ok")
