#pragma once

#include "mainwindow/form1.h"
#include "support/fakes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace slidevane::testing {

// The main window on fakes, with a program folder of its own for the optional files.
class WindowFixture : public ::testing::Test {
  protected:
    WindowFixture() { fakes.programFolder = programFolder.path(); }

    // Builds the window and runs its start-up.
    Form1& load() {
        form = std::make_unique<Form1>(fakes.services(), imageLayout);
        form->Form_Load();
        return *form;
    }

    QTemporaryDir programFolder;
    FakeServices fakes;
    qint16 imageLayout = 1;
    std::unique_ptr<Form1> form;
};

}  // namespace slidevane::testing
