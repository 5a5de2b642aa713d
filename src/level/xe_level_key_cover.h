#pragma once
// A widget laid over the running level that takes the level's own keys and
// its hover away while it is open: the puzzles and the info overlay. The
// level cannot know the puzzle classes, which sit above it, so it asks its
// children through this one question before its pause and menu keys act and
// before it looks for the object under the mouse
// (XeLevelPlayData::IsKeyCovered).

class XeLevelKeyCover
{
public:
    virtual ~XeLevelKeyCover() = default;

    // True while the widget is open over the level; a widget closing or gone
    // answers as it likes, the level only asks its children.
    virtual bool CoversLevelKeys() const = 0;
};
