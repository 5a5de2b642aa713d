# Runs the Hall's notice and bookshelf on a fresh per-user folder, then
# checks the steps came in order with the close-look sound, the book
# reopened at the page it was closed on, and the level save written by the
# menu's Exit holds the pages the book and the sheet remembered in their
# objects' custom data and the flags they set; the frames were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.0 enter"
  "DEMO: notice open"
  "DEMO: flag NoticeRead"
  "DEMO: book open 0"
  "DEMO: flag AlmanacRead"
  "DEMO: book open 4")
xe_expect_clean_log()
# The sheet and the book each play the close-look sound as they open and
# as they close.
string(REGEX MATCHALL "sound: [^\n]*MvSFX_gen_CloseLook" looks "${out}")
list(LENGTH looks count)
if(count LESS 6)
  message(FATAL_ERROR "the close-look sound played ${count} times, not 6:\n${out}")
endif()

xe_read_single_save(save)
# The shelf: closed on page 2 after reaching page 4. The notice: page 0.
foreach(part "<LastPage Value=\"2\"" "<MaxPage Value=\"4\"" "<LastPage Value=\"0\""
             "<NoticeRead Value=\"1\"" "<AlmanacRead Value=\"1\"")
  string(FIND "${save}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the level save lacks ${part}:\n${save}")
  endif()
endforeach()

xe_expect_frames(books-sheet.png books-opening.png books-spread-0.png books-spread-4.png
  books-reopened.png books-back.png)
message("books: ok")
