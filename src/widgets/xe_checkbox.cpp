/*
 * Implements Checkbox. The state changes through SetChecked or through a click, and each change
 * invalidates. Draw picks two whole images, two cels of the unchecked image, or a plain box,
 * depending on which are set.
 */
#include "widgets/xe_checkbox.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"

namespace FrameworkX
{

Checkbox::Checkbox(Image* unchecked, Image* checked, int id, CheckboxListener* listener)
    : mListener(listener), mId(id), mUncheckedImage(unchecked), mCheckedImage(checked)
{
    mHandCursor = true;
}

void Checkbox::SetChecked(bool checked, bool notify)
{
    mChecked = checked;
    // Passing notify false changes the state without telling the listener.
    if (notify && mListener)
        mListener->CheckboxToggled(mId, checked);
    Invalidate();
}

bool Checkbox::IsChecked()
{
    return mChecked;
}

void Checkbox::Draw(Graphics* g)
{
    if (mUncheckedImage && mCheckedImage && mCheckedCel.mWidth == 0)
        g->DrawImage(mChecked ? mCheckedImage : mUncheckedImage, 0, 0);
    else if (mCheckedCel.mWidth != 0 && mUncheckedImage)
        g->DrawImage(mUncheckedImage, 0, 0, mChecked ? mCheckedCel : mUncheckedCel);
    else if (!mUncheckedImage && !mCheckedImage)
    {
        g->SetColor(mOutlineColor);
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(mInsideColor);
        g->FillRect(1, 1, mWidth - 2, mHeight - 2);
        if (mChecked)
        {
            g->SetColor(mCheckColor);
            // The two lines cross from corner to corner.
            g->DrawLine(1, 1, mWidth - 2, mHeight - 2);
            g->DrawLine(mWidth - 1, 1, 1, mHeight - 2);
        }
    }
}

void Checkbox::MouseButtonDown(int, int, int, int)
{
    // Any mouse button and any click count toggles the box, and the listener is always told.
    mChecked = !mChecked;
    if (mListener)
        mListener->CheckboxToggled(mId, mChecked);
    Invalidate();
}

} // namespace FrameworkX
