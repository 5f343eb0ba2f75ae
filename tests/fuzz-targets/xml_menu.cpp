// XML menus (the help-video menus, plain or in the container): a menu file
// read into a new image menu of the menu window (never shown), its
// sub-menu links followed inside the video folder.
#include "FuzzSupport.h"

#include "foundation/ui/Confirm.h"
#include "foundation/FoundationClasses.h"
#include "foundation/regutils.h"
#include "platform/rtl/Exception.h"
#include "foundation/ui/XMLMenu.h"

#include <QDir>

namespace {
QString g_file;
// One menu window serves all the runs, so each load starts from whatever the load before it left
// in the window.
TfrmXMLMenu* g_menu = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::Start(argc, argv);
    registerFoundationClasses();
    // Any confirmation raised while a menu loads is answered with its default button, since nobody
    // is there to press one and the run would hang.
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    const QString user = qvfuzz::Sandbox() + QStringLiteral("/user");
    // Both variables must be set before GetUserDataFolder is asked below, so that the video folder
    // lies in the sandbox. Each run writes to "user/Video/Top.xml" there, which has to be the same
    // file as g_file.
    qputenv("QV_USER_DIR", user.toLocal8Bit());
    qputenv("QV_SHARED_DATA_DIR", (qvfuzz::Sandbox() + QStringLiteral("/shared")).toLocal8Bit());
    const QString video = GetUserDataFolder() + QStringLiteral("Video");
    QDir().mkpath(video);
    g_file = video + QStringLiteral("/Top.xml");
    // A sub-menu the fuzzed menu may link to.
    qvfuzz::WriteFile(QStringLiteral("user/Video/Sub.fml"),
                      "<Menu dir=\"sub\"><Item><Caption>From sub</Caption><Link>Top.xml</Link></Item>"
                      "<Item><Caption>Second</Caption><Link>https://b.test/</Link></Item></Menu>");
    if (qvfuzz::WritingSeeds()) {
        // The links cover different cases: a video, the Sub.fml written above, a web address and a
        // path that climbs out of the video folder. Sub.fml links back to Top.xml, so following
        // the links goes round in a circle.
        qvfuzz::WriteSeed(QStringLiteral("Top.xml"),
                          "<Menu dir=\"help\"><Item ID=\"Start\"><Caption>Getting started</Caption>"
                          "<Link>start.mp4</Link><Image>Video</Image></Item><Item ID=\"More\"><Caption>More</Caption>"
                          "<Link>Sub.fml</Link><Image>more.jpg</Image><Item><Caption>Printing</Caption>"
                          "<Link>https://help.test/print</Link></Item></Item>"
                          "<Item><Caption>Outside</Caption><Link>../elsewhere/Menu.xml</Link></Item></Menu>");
        // Whatever its seed name, an input is stored as Top.xml, so this menu links to itself.
        qvfuzz::WriteSeed(QStringLiteral("self.xml"),
                          "<?xml version=\"1.0\"?><Menu dir=\"x\"><Item><Caption>Loop</Caption><Link>Top.xml</Link>"
                          "<Item><Caption>Deep</Caption><Item><Caption>Deeper</Caption></Item></Item></Item></Menu>");
        qvfuzz::SeedsDone();
    }
    g_menu = new TfrmXMLMenu;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::WriteFile(QStringLiteral("user/Video/Top.xml"), qvfuzz::Input(data, size));
    try {
        // A menu refused with the platform's exception is a normal result. Anything else thrown
        // goes uncaught and stops the fuzzer.
        g_menu->LoadMenu(g_file);
    } catch (const plat::Exception&) {
    }
    return 0;
}
