#pragma once
// One conversation as the dialog box shows it: the speaker, the text, and the
// answer options with the actions a click on each runs. Scripts build and
// change these records, and the dialogs file fills them; both go through
// AddOption and AddAction. Actions are attached to options by name, so
// options that share a name receive the same actions.

#include "graphics/xe_color.h"

#include <string>
#include <utility>
#include <vector>

class MvDialogOption
{
public:
    std::string mText;
    std::string mName;
    // Stored for scripts and data; nothing draws with it.
    FrameworkX::Color mColor;
    // (action key, argument), in the order added.
    std::vector<std::pair<std::string, std::string>> mActions;
};

class MvDialogData
{
public:
    std::string mText;
    std::string mSpeakerName;
    std::string mSpeakerImg;
    std::string mVoiceOverId;
    FrameworkX::Color mTextColor;
    std::vector<MvDialogOption> mOptions;

    // Appends an option whose first action is (key, value); returns its
    // index.
    int AddOption(const std::string& name, const std::string& text, const std::string& key,
                  const std::string& value);
    // Appends (key, value) to every option called name (exact match), and
    // sets their colour in the first form; returns the option count.
    int AddAction(const std::string& name, const FrameworkX::Color& color, const std::string& key,
                  const std::string& value);
    int AddAction(const std::string& name, const std::string& key, const std::string& value);
};
