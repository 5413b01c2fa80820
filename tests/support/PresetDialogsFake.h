#pragma once

#include "plugin/core/KVQqUserDialogs.h"
#include <vector>

// Stands in for the file choosers and alert windows: records what the processor
// asked, and lets a test give the answer.
class PresetDialogsFake : public KVQqUserDialogs
{
public:
    struct Chooser
    {
        ChooserKind kind;
        juce::File startFolder;
        std::function<void (const juce::File&)> onResult;
    };

    struct Message
    {
        juce::String title, text;
    };

    struct Question
    {
        juce::String title, text, confirmText;
        std::function<void (bool)> onAnswer;
    };

    void choosePresetFile (ChooserKind kind, const juce::File& startFolder,
                           std::function<void (const juce::File&)> onResult) override
    {
        choosers.push_back ({ kind, startFolder, std::move (onResult) });
    }

    void showWarning (const juce::String& title, const juce::String& text) override
    {
        warnings.push_back ({ title, text });
    }

    void askToConfirm (const juce::String& title, const juce::String& text, const juce::String& confirmText,
                       std::function<void (bool)> onAnswer) override
    {
        questions.push_back ({ title, text, confirmText, std::move (onAnswer) });
    }

    // The user picks a file (or cancels with File()) in the latest chooser.
    void choose (const juce::File& file) { choosers.back().onResult (file); }
    void answer (bool confirm) { questions.back().onAnswer (confirm); }

    std::vector<Chooser> choosers;
    std::vector<Message> warnings;
    std::vector<Question> questions;
};
