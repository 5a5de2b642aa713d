# Runs the Observatory's telescope on a fresh per-user folder, started in
# the Workshop by the configuration (power, the clock wound, which frees
# the way to the block drawer; the lens from the drawer, up
# through the stair gate), then checks the telescope refused without the
# lens and took it, the rune sequence opened with its help box the first
# time (the profile noted it) and rolled 14 times, the level learnt
# "StarsAligned" (the telescope and the vault saw it) and the frames were
# kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.1 enter"
  "DEMO: puzzle winding machine"
  "DEMO: workshop drawer reachable"
  "DEMO: puzzle sliding blocks"
  "DEMO: item inv_lens"
  "DEMO: workshop gate open"
  "DEMO: level 0.2 enter"
  "DEMO: telescope needs lens"
  "DEMO: hold inv_lens"
  "DEMO: used inv_lens"
  "DEMO: telescope lens fitted"
  "DEMO: puzzle rune sequence"
  "DEMO: telescope stars aligned level=true")
xe_expect_in_order("${log}" "DEMO: puzzle rune sequence" "DEMO: vault cover open")
xe_expect_clean_log()
# The drawer opened only once the clock was wound, and the vault's dials
# never opened: the run's early clicks on them were refused.
string(FIND "${log}" "DEMO: puzzle sliding blocks" blocks)
string(FIND "${log}" "DEMO: workshop drawer reachable" reachable)
if(blocks LESS reachable)
  message(FATAL_ERROR "the block drawer opened before the clock was wound")
endif()
if(log MATCHES "DEMO: vault dials")
  message(FATAL_ERROR "the star vault opened before the stars were aligned")
endif()
string(FIND "${out}" "DEMO: puzzle rune sequence" opened)
string(SUBSTRING "${out}" ${opened} -1 after)
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_RuneSlideNumLock" rolls "${after}")
list(LENGTH rolls count)
if(NOT count EQUAL 14)
  message(FATAL_ERROR "the runes rolled ${count} times, not 14")
endif()
xe_expect_profile("SequenceHelpShown=1")
xe_expect_frames(puzzles-runes-need-lens.png puzzles-runes-bar.png puzzles-runes-help.png
  puzzles-runes-open.png puzzles-runes-solved.png
  puzzles-runes-vault.png)
message("puzzles runes: ok")
