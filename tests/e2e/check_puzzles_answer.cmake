# Runs the Hall's bronze knocker on a fresh per-user folder, then checks that
# the knocker named itself under the pointer, that the typed answer opened
# three times (an empty and a wrong answer left the
# knocker unanswered) and that the answer in capitals reached the level's
# "KnockerAnswered", after which Escape opened the level's menu and its Exit
# left the level; the frames of the open panel and of the remarks were
# kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.0 enter"
  "DEMO: hover knocker"
  "DEMO: knocker question"
  "DEMO: knocker question"
  "DEMO: knocker question"
  "DEMO: knocker answered level=true"
  "Stage 0, Level 0 Time taken")
string(REGEX MATCHALL "DEMO: knocker answered" answered "${log}")
list(LENGTH answered count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the knocker answered ${count} times")
endif()
xe_expect_clean_log()
xe_expect_frames(puzzles-answer-open.png puzzles-answer-empty.png puzzles-answer-wrong.png
  puzzles-answer-typed.png puzzles-answer-after.png)
message("puzzles answer: ok")
