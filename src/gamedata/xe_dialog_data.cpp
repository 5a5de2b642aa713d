// Conversation records.

#include "gamedata/xe_dialog_data.h"

int MvDialogData::AddOption(const std::string& name, const std::string& text,
                            const std::string& key, const std::string& value)
{
    // A new option always starts with one action, and its index is the size after the push minus
    // one, so 0 for the first.
    MvDialogOption option;
    option.mName = name;
    option.mText = text;
    option.mActions.emplace_back(key, value);
    mOptions.push_back(std::move(option));
    return int(mOptions.size()) - 1;
}

int MvDialogData::AddAction(const std::string& name, const FrameworkX::Color& color,
                            const std::string& key, const std::string& value)
{
    // Colours are set before the action is appended; when no option matches, nothing changes.
    for (MvDialogOption& option : mOptions)
    {
        if (option.mName == name)
            option.mColor = color;
    }
    return AddAction(name, key, value);
}

int MvDialogData::AddAction(const std::string& name, const std::string& key,
                            const std::string& value)
{
    for (MvDialogOption& option : mOptions)
    {
        if (option.mName == name)
            option.mActions.emplace_back(key, value);
    }
    // Returns the option count, not an index, whether or not any option matched.
    return int(mOptions.size());
}
