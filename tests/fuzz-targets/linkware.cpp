// LinkWare Live replies: the JSON a server sends for the sign-in, projects,
// label sets, cable IDs and equipment, read by each record and list class,
// and the cached form of each read back. The service address is a port
// that refuses, so the persona records' role requests fail at once.
#include "FuzzSupport.h"

#include "foundation/ui/Confirm.h"
#include "foundation/FoundationClasses.h"
#include "linkware/classLinkwareLiveAPI.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"

#include <QDir>
#include <QProcess>

namespace {

template <class T> void readAs(const plat::JsonValue& v, const QString& text)
{
    try {
        T record;
        record.LoadFromResponse(v);
        T cached;
        cached.fromJson(record.toJson());
        T stored;
        stored.fromJson(text);
    } catch (const plat::Exception&) {
    }
}

// The replies of the tests' stand-in server, one file each.
void seeds()
{
    const char* script = R"(
import json, os, sys
sys.path.insert(0, sys.argv[1])
import lwserver as s
out = sys.argv[2]
replies = {
    'sign-in': s.users()['alice'][1](),
    'projects': {'items': s.PROJECTS['org-1'][:6], 'total': 40},
    'labelsets': {'items': s.LABELSETS['org-1-prj-02']},
    'labels': {'items': s.LABELS['ls-20'][:8]},
    'equipment': {'items': s.EQUIPMENT},
    'roles': ['admin', 'project_manager'],
    'error': {'error': {'code': 3000, 'message': 'Invalid request'}},
}
for name, body in replies.items():
    open(os.path.join(out, name + '.json'), 'w').write(json.dumps(body))
)";
    const QString dir = qEnvironmentVariable("QV_FUZZ_WRITE_SEEDS");
    QDir().mkpath(dir);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script),
                                        QStringLiteral(QV_SOURCE_DIR "/tests/linkware"), dir});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        std::exit(1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::Start(argc, argv);
    registerFoundationClasses();
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    SetLinkwareApiHostOverride(QStringLiteral("https://127.0.0.1:9"));
    if (qvfuzz::WritingSeeds()) {
        seeds();
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = qvfuzz::Input(data, size);
    plat::JsonValue v;
    try {
        v = plat::JsonValue::parse(bytes);
    } catch (const plat::EJsonError&) {
        return 0;
    }
    const QString text = QString::fromUtf8(bytes);
    readAs<TLinkwareProject>(v, text);
    readAs<TLinkwareLabelSet>(v, text);
    readAs<TLinkwareLabel>(v, text);
    readAs<TLinkwareAsset>(v, text);
    readAs<TLinkwareProjects>(v, text);
    readAs<TLinkwareLabelsets>(v, text);
    readAs<TLinkwareLabels>(v, text);
    readAs<TLinkwareAssets>(v, text);
    try {
        TLinkwarePersona persona{QString(), QString(), TApiEvent(), TApiEvent()};
        persona.LoadFromResponse(v);
        // The sign-in answer only when it is small: each persona asks for its roles.
        if (size < 4096) {
            TLinkwareAPILogin login;
            login.LoadFromResponse(v);
        }
    } catch (const plat::Exception&) {
    }
    return 0;
}
