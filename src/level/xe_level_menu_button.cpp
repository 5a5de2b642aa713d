// The level's fades of its in-game menu button: the widgets that cover the
// level (the info overlay) hide it while they show and bring it back when
// they close. A disabled button takes no click while it is faded out.

#include "level/xe_level_play_data.h"
#include "widgets/xe_widget_button.h"

void XeLevelPlayData::FadeInMenuButton(int time)
{
    if (!mMenuBtn)
        return;
    mMenuBtn->SetVisible(true);
    mMenuBtn->StartAlphaFade(0, 255, time);
    mMenuBtn->SetDisabled(false);
}

void XeLevelPlayData::FadeOutMenuButton(int time)
{
    if (!mMenuBtn)
        return;
    mMenuBtn->StartAlphaFade(255, 0, time);
    mMenuBtn->SetDisabled(true);
}
