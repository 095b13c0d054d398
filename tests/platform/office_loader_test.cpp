/*
 * Loads the office engine module from a path and checks what the program gets back. A file that is
 * not a library, or a path with nothing at it, must still give an engine: its start-up check shows
 * the not-installed message and asks the program to end, and every instance it is asked for throws
 * a Failure. The built module must give a real engine, whose instance names itself as genuine.
 */
#include "platform/office_loader.h"
#include "common/failure.h"
#include "export/powerpoint.h"
#include "support/fakes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace slidevane;
using namespace slidevane::testing;

namespace {
const QString kNotInstalled = QStringLiteral(
    "PowerPoint is not installed on this computer. You need to have it installed to use this "
    "software without error.");
}

// A machine without LibreOffice: the module (or a library it needs) does not load, and the
// start-up check says so instead of the program failing to start.
TEST(OfficeLoader, AModuleThatDoesNotLoadGivesTheNotInstalledMessage) {
    QTemporaryDir dir;
    // The file has the module's own name, so only its content keeps it from loading.
    QFile broken(dir.filePath(kOfficeModuleName));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();

    // One path holds an unloadable file and the other holds nothing; both must end the same way.
    for (const QString& path : {broken.fileName(), dir.filePath("missing.so")}) {
        MemoryClipboard clipboard;
        const auto engine = LoadOfficeEngine(clipboard, path);
        FakePrompts prompts;
        bool ended = false;
        // The callback stands in for ending the program; the flag shows that the check asked for
        // it.
        CheckPowerPointInstalled(*engine, prompts, [&] { ended = true; });
        EXPECT_TRUE(ended);
        EXPECT_EQ(prompts.texts(), QStringList{kNotInstalled});
        try {
            engine->createInstance();
            ADD_FAILURE() << "an instance without an office";
        } catch (const Failure& f) {
            EXPECT_TRUE(f.description().startsWith("LibreOffice cannot be used: "));
        }
    }
}

TEST(OfficeLoader, TheBuiltModuleGivesAWorkingEngine) {
    MemoryClipboard clipboard;
    const auto engine =
        LoadOfficeEngine(clipboard, QStringLiteral(SLIDEVANE_BINARY_DIR "/") + kOfficeModuleName);
    // Any engine but a NullEngine counts as the real module having loaded.
    ASSERT_EQ(dynamic_cast<NullEngine*>(engine.get()), nullptr);
    const auto app = engine->createInstance();
    EXPECT_EQ(app->name(), kGenuineName);
    app->quit();
}
