// Design documents (JSON) of the design canvas, with every registered design
// item class: loaded into a fresh document, which is taken over only when
// the whole load succeeded; a document that loads must save and load again.
#include "FuzzSupport.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxTypes.h"
#include "designitems/DesignItemsClasses.h"
#include "foundation/ui/Confirm.h"
#include "foundation/FoundationClasses.h"
#include "platform/rtl/Exception.h"

#include <QBuffer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/tests/fixtures/designer/") + QLatin1String(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void seeds()
{
    qvfuzz::WriteSeed(QStringLiteral("legacy-document.json"), fixture("legacy-document.json"));
    qvfuzz::WriteSeed(QStringLiteral("windows-1252.json"), fixture("windows-1252.json"));
    // One item of each registered class, a few to a document.
    const QStringList classes = RegisteredDesignItemClasses();
    for (qsizetype first = 0; first < classes.size(); first += 6) {
        TDesignBox box;
        float x = 1;
        for (qsizetype i = first; i < classes.size() && i < first + 6; ++i, x += 12)
            box.Items().Add(classes[i], TRectF{x, 2, x + 10, 9});
        qvfuzz::WriteSeed(QStringLiteral("items-%1.json").arg(first / 6), box.asJson().toUtf8());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::Start(argc, argv);
    registerFoundationClasses();
    registerDesignItemsClasses();
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    if (qvfuzz::WritingSeeds()) {
        seeds();
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TDesignBox box;
    QBuffer in;
    in.setData(qvfuzz::Input(data, size));
    in.open(QIODevice::ReadOnly);
    try {
        box.LoadFromStream(in);
    } catch (const plat::Exception&) {
        return 0;
    }
    const QString saved = box.asJson();
    TDesignBox again;
    try {
        again.LoadFromJson(saved);
    } catch (const plat::Exception& e) {
        std::fprintf(stderr, "a saved design does not load: %s\n", e.what());
        std::abort();
    }
    return 0;
}
