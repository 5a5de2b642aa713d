// The typed answer's compare and remarks.

#include "puzzles/boards/mv_answer_rules.h"

#include "app/core/xe_string.h"

MvAnswerVerdict MvJudgeAnswer(const std::string& typed, const std::string& answer)
{
    // Equality is tested before emptiness, so an empty entry that matches an empty stored answer
    // counts as right rather than empty.
    if (XeToLower(typed) == XeToLower(answer))
        return MvAnswerVerdict::kRight;
    return typed.empty() ? MvAnswerVerdict::kEmpty : MvAnswerVerdict::kWrong;
}

const char* MvAnswerRemark(MvAnswerVerdict verdict)
{
    switch (verdict)
    {
    case MvAnswerVerdict::kEmpty:
        return "No words, no rewards";
    case MvAnswerVerdict::kWrong:
        return "Those words had no magic";
    // kRight lands here and gets the empty remark.
    default:
        return "";
    }
}
