// The number lock's rules. The code is always three digits: the wheels are
// three, and a code of another length would leave the win test reading past
// the digits it has.

#include "puzzles/contraptions/mv_numlock_rules.h"

MvNumlockWheel::MvNumlockWheel(int digit, const XeVector2d& pos, int width, int height)
    : mDigit(digit), mPosition(pos),
      mRect(static_cast<int>(pos.x), static_cast<int>(pos.y), width, height)
{
}

void MvNumlockWheel::Turn()
{
    // Steps to the next digit, with 9 wrapping to 0. The roll starts one wheel height above the
    // rest position and decelerates down to it over kRollTime.
    mDigit = (mDigit + 1) % 10;
    const XeVector2d rest(float(mRect.mX), float(mRect.mY));
    mPosition.SetupMove(XeVector2d(rest.x, rest.y - float(mRect.mHeight)), rest, XE_AMM_DECCEL,
                        kRollTime);
}

void MvNumlockWheel::Step(float dt)
{
    mPosition.Move(dt);
    mPosition.Update(dt);
}

std::vector<int> MvNumlockRules::CodeDigits(int code, std::string* warning)
{
    if ((code < 0 || code > 999) && warning)
        *warning = "MvNumlockPuzzle: the code " + std::to_string(code) +
                   " is not three digits; its last three are used";
    // Example: 1234 keeps 234, giving 2, 3, 4. For -56, the remainder -56 is negated to 56, giving
    // 0, 5, 6.
    int n = code % 1000;
    if (n < 0)
        n = -n;
    return {n / 100, n / 10 % 10, n % 10};
}

int MvNumlockRules::StageCount(int stageCount)
{
    return stageCount < 1 ? 1 : stageCount;
}

int MvNumlockRules::ChangeTime(int stageCount)
{
    // Integer division: 3 stages give 20 updates per change, 7 give 8.
    return 60 / StageCount(stageCount);
}

MvNumlockRules::MvNumlockRules(int code, bool enabled, std::string* warning)
    : mCode(CodeDigits(code, warning)), mEnabled(enabled)
{
}

void MvNumlockRules::CreateWheels(const FrameworkX::Rect& area, int wheelWidth, int wheelHeight,
                                  const std::function<int()>& rand)
{
    const int n = kWheelCount;
    // The gap count is kept at least 1 so the spacing never divides by zero.
    const int gaps = n < 2 ? 1 : n - 1;
    const float spacing = float(area.mWidth - n * wheelWidth) / float(gaps);
    float x = float(area.mX);
    const float y = float(area.mY) + float(area.mHeight - wheelHeight) * 0.5f;

    std::vector<int> digits(size_t(n), 0);
    // Draws again until at most one wheel matches the code, so at least two wheels start wrong and
    // the lock never starts solved. The loop ends only when rand gives such a draw.
    for (;;)
    {
        int matches = 0;
        for (size_t i = 0; i < digits.size(); ++i)
        {
            digits[i] = rand() % 10;
            matches += digits[i] == mCode[i] ? 1 : 0;
        }
        if (matches < 2)
            break;
    }

    mWheels.clear();
    for (int digit : digits)
    {
        mWheels.emplace_back(digit, XeVector2d(x, y), wheelWidth, wheelHeight);
        x += float(wheelWidth) + spacing;
    }
}

int MvNumlockRules::Click(int x, int y, int clickCount)
{
    // Only single and double clicks turn a wheel, and a wheel that is still rolling ignores
    // clicks.
    if (clickCount != 1 && clickCount != 2)
        return -1;
    for (size_t i = 0; i < mWheels.size(); ++i)
    {
        MvNumlockWheel& wheel = mWheels[i];
        if (!wheel.IsMoving() && wheel.mRect.Contains(x, y))
        {
            wheel.Turn();
            return int(i);
        }
    }
    return -1;
}

void MvNumlockRules::Step(float dt)
{
    for (MvNumlockWheel& wheel : mWheels)
        wheel.Step(dt);
}

bool MvNumlockRules::CheckSolved()
{
    if (!mEnabled)
        return false;
    if (mSolved)
        return true;
    for (size_t i = 0; i < mWheels.size(); ++i)
        if (mWheels[i].mDigit != mCode[i])
            return false;
    // Once set, mSolved stays true; with no wheels the lock is not counted as solved.
    mSolved = !mWheels.empty();
    return mSolved;
}
