// A ScriptedUi that fails the running test when a question arrives with no answer queued.
#pragma once

#include <gtest/gtest.h>

#include "ui/scripted_ui.h"

namespace kb::test {

class TestUi : public ui::ScriptedUi {
public:
    TestUi() : ui::ScriptedUi([](const std::string& what) { ADD_FAILURE() << what; }) {}
    ~TestUi() override { EXPECT_EQ(pendingAnswers(), 0u) << "answers queued but never asked for"; }
};

}  // namespace kb::test
