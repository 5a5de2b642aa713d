#pragma once
// A widget laid over the running level that takes the level's own keys and
// its hover away while it is open: the puzzles and the info overlay. The
// level cannot know the puzzle classes, which sit above it, so it asks its
// children through this one question before its pause and menu keys act and
// before it looks for the object under the mouse
// (XeLevelPlayData::IsKeyCovered).

namespace FrameworkX
{
class Graphics;
}

class XeLevelKeyCover
{
public:
    virtual ~XeLevelKeyCover() = default;

    // True while the widget is open over the level; a widget closing or gone
    // answers as it likes, the level only asks its children.
    virtual bool CoversLevelKeys() const = 0;
    // Whether the widget's next Draw, on a copy of g moved to the widget's
    // place, writes every pixel of g's clip whatever lay there: the level
    // then draws its scene into none. False unless the widget knows.
    virtual bool HidesLevel(const FrameworkX::Graphics&) { return false; }
};
