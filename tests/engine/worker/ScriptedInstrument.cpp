/*
 * Logs each command the worker sends, together with the block count and link settings in force,
 * under one mutex. It answers commands with scripted failures and tracks the stream, polarity and
 * heater state from the command texts. readDataBlock uses that state to hand out generated blocks.
 * The mutex is released around the onCommand and onBlock callbacks, so a callback may call back
 * into the instrument.
 */
#include "ScriptedInstrument.h"

namespace zm::test {

void ScriptedInstrument::log(std::string text) {
    sent_.push_back({std::move(text), blocks_, awaitReply_, replyKind_, clock_.now()});
}

bool ScriptedInstrument::sendCommand(std::string_view command) {
    const std::string text(command);
    {
        std::lock_guard lock(mutex_);
        log(text);
    }
    if (onCommand) onCommand(text);
    std::lock_guard lock(mutex_);
    // Only positive counts are decremented, so -1 fails for ever. A count that has reached 0 lets
    // the command through: failCommand("st", 3) fails three sends and passes the fourth.
    if (auto it = failures_.find(text); it != failures_.end() && it->second != 0) {
        if (it->second > 0) --it->second;
        return false;
    }
    if (text == "go") {
        streaming_ = true;
        indexInPolarity_ = 0;
    } else if (text == "st") {
        streaming_ = false;
    } else if (text.rfind("di ", 0) == 0) {
        polarity_ = text[3] - '0';
    } else if (text == "ht 1") {
        heaterOn_ = true;
    } else if (text == "ht 0") {
        heaterOn_ = false;
    }
    return true;
}

bool ScriptedInstrument::readDataBlock(const std::function<void(const BlockValues&)>& onBlock) {
    BlockValues values;
    {
        std::lock_guard lock(mutex_);
        if (failReadsAfter_ >= 0 && blocks_ >= failReadsAfter_) return false;
        // A read between "st" and the next "go", or past the stall limit, succeeds without a
        // block. The read-failure limit is checked first and wins over it.
        if (!streaming_ || (stallAfter_ >= 0 && blocks_ >= stallAfter_)) return true;
        values = generator(polarity_, indexInPolarity_++, heaterOn_);
    }
    onBlock(values);
    std::lock_guard lock(mutex_);
    ++blocks_;
    return true;
}

std::vector<std::string> ScriptedInstrument::commandTexts() const {
    std::vector<std::string> texts;
    for (const auto& c : commands()) texts.push_back(c.text);
    return texts;
}

int ScriptedInstrument::find(const std::string& text, int nth) const {
    const auto all = commands();
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
        if (all[i].text == text && nth-- == 0) return i;
    return -1;
}

}  // namespace zm::test
