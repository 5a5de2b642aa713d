#pragma once
// The typed answer's verdict, apart from any widget: the typed bytes against
// the stored answer, letter case aside (ASCII letters only: the texts are
// cp1252 bytes, so an accented answer matches when typed as stored). Nothing
// is trimmed: a stray space is a wrong answer. The remark is what the level
// shows after an empty or wrong one.

#include <string>

enum class MvAnswerVerdict
{
    kRight,
    kEmpty,
    kWrong,
};

MvAnswerVerdict MvJudgeAnswer(const std::string& typed, const std::string& answer);
// "" for a right answer.
const char* MvAnswerRemark(MvAnswerVerdict verdict);
