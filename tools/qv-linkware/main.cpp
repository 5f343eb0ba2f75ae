// qv-linkware: the LinkWare Live client from the command line, for tests and
// developers.
//   qv-linkware --host URL [--ca FILE] signin USER          (password on standard input)
//   qv-linkware --host URL [--ca FILE] projects --persona ID
//   qv-linkware --host URL [--ca FILE] labelsets --persona ID --project ID
//   qv-linkware --host URL [--ca FILE] cableids --persona ID --project ID [--labelset ID]
//   qv-linkware --host URL [--ca FILE] equipment --persona ID
// signin prints "id<TAB>name<TAB>roles" per persona; the other commands print
// one record per line, its fields tab-separated in the record's field order,
// after fetching every page. Exit status 0, or 1 with one line on standard
// error (the service's own message where it sent one).
//
// A command line program cannot keep the sign-in in memory between runs as
// the program does: it keeps the personas' ids and tokens (scrambled) in a
// file of the per-user private runtime folder, which "signin" replaces.
#include "foundation/regutils.h"
#include "linkware/classLinkwareLiveAPI.h"
#include "linkware/LinkwareLoginSettings.h"
#include "platform/ipc/LocalInstance.h"

#include <QGuiApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>
#include <functional>

namespace {

// The --help code in main splits this text at its line ends and finds a command by the "] " in
// front of it, so a new line has to keep that shape.
const char* kUsage =
    "usage: qv-linkware --host URL [--ca FILE] signin USER\n"
    "       qv-linkware --host URL [--ca FILE] projects --persona ID\n"
    "       qv-linkware --host URL [--ca FILE] labelsets --persona ID --project ID\n"
    "       qv-linkware --host URL [--ca FILE] cableids --persona ID --project ID [--labelset ID]\n"
    "       qv-linkware --host URL [--ca FILE] equipment --persona ID";

// Safety net against a server that never sends a short page.
constexpr int kMaxPages = 100000;

// Carries one message from any depth up to main, which prints it and returns 1. The objects on the
// way, such as an uncommitted session file, are cleaned up as the stack unwinds.
struct Failure {
    QString message;
};

// Puts the message on a single line, because service messages and the usage text can span several:
// "a\r\nb" is printed as "a b". It returns 1 so that main can return the call itself.
int fail(const QString& message)
{
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return 1;
}

// The service's own message for a failed request, else its status.
QString failureText(const TLinkwareAPIBaseClass& r)
{
    // Without an answer from the server there is no body to read, so the status text is all there
    // is.
    if (r.TransportFailed())
        return r.StatusText();
    // Looks for {"error": {"message": "..."}} in the body. An error page need not be JSON, so a
    // parse error is swallowed and the status line below is used, for example "Not Found (404)".
    // The pointers refer into v and are used only while it exists.
    try {
        const plat::JsonValue v = plat::JsonValue::parse(r.ResponseContent());
        if (const plat::JsonObject* o = v.toObject())
            if (const plat::JsonObject* err = o->getObject(QStringLiteral("error"))) {
                const QString m = JsonText(*err, QStringLiteral("message"));
                if (!m.isEmpty())
                    return m;
            }
    } catch (const plat::EJsonError&) {
    }
    return QStringLiteral("%1 (%2)").arg(r.StatusText()).arg(r.StatusCode());
}

// Turns a failed request into an exception. Call it straight after the request, while r still
// holds the failed response.
void check(bool ok, const TLinkwareAPIBaseClass& r)
{
    if (!ok)
        throw Failure{failureText(r)};
}

// Tabs and line breaks inside a value become spaces, so a value can neither add a column nor split
// a record over two lines. The string is taken by value because it is changed here.
QString field(QString s)
{
    s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString field(int v)
{
    return QString::number(v);
}

// A zero date means no date and gives an empty text, which keeps the later columns in place. Other
// dates are printed in UTC, so the output does not depend on the machine's time zone.
QString dateField(plat::TDateTime dt)
{
    return dt != 0 ? plat::ToQDateTime(dt).toUTC().toString(Qt::ISODate) : QString();
}

void printRecord(const QStringList& fields)
{
    // The stream is flushed when it goes out of scope, so each record has been handed on before
    // the next one is fetched or an error is printed.
    QTextStream out(stdout);
    out << fields.join(QLatin1Char('\t')) << '\n';
}

// ---- The kept sign-in ----

QString sessionPath()
{
    // Empty when there is no private folder. saveSession tests for that, and in personaToken
    // opening the empty name fails, which ends in "not signed in".
    const QString folder = plat::InstanceEndpointFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/linkware-session.json");
}

void saveSession(TLinkwareAPILogin& login)
{
    // The API root is stored with the tokens so that personaToken can tell which server they
    // belong to.
    plat::JsonObject o;
    o.add(QStringLiteral("root"), GetApiRoot());
    o.add(QStringLiteral("username"), login.username);
    plat::JsonArray& personas = o.addArray(QStringLiteral("personas"));
    for (int i = 0; i < login.PersonaCount(); ++i) {
        const TLinkwarePersona* p = login.getPersona(i);
        plat::JsonObject& po = personas.addObject();
        po.add(QStringLiteral("id"), p->UserID());
        po.add(QStringLiteral("key"), ScrambleString(p->RememberToken(), SettingsScrambleKey()));
    }
    const QString path = sessionPath();
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so an
    // earlier sign-in survives a failed write.
    QSaveFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::WriteOnly))
        throw Failure{QStringLiteral("cannot keep the sign-in: no private runtime folder")};
    // Access is limited to the owner before the first byte is written, so the tokens never lie in
    // a file with wider permissions.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(o.toJson());
    if (!f.commit())
        throw Failure{QStringLiteral("cannot keep the sign-in: %1").arg(f.errorString())};
}

// The persona's remember token from the kept sign-in.
QString personaToken(const QString& personaId)
{
    QFile f(sessionPath());
    plat::JsonObject o;
    try {
        // The empty Failure is only a jump to the catch below, which gives a missing file, an
        // unreadable one and broken JSON the same message.
        if (!f.open(QIODevice::ReadOnly))
            throw Failure{};
        o = plat::JsonObject::parse(f.readAll());
    } catch (...) {
        throw Failure{QStringLiteral("not signed in: run signin first")};
    }
    // A token is only good for the server that issued it. This test keeps a run with another
    // --host from sending it there.
    if (JsonText(o, QStringLiteral("root")) != GetApiRoot())
        throw Failure{QStringLiteral("not signed in to %1: run signin first").arg(GetRequestBaseURL())};
    // A missing list and an unknown id both fall through to the last throw. Ids are compared as
    // exact text, so they must be given as signin printed them.
    if (const plat::JsonArray* personas = o.getArray(QStringLiteral("personas")))
        for (const plat::JsonValue& v : *personas)
            if (const plat::JsonObject* p = v.toObject(); p && JsonText(*p, QStringLiteral("id")) == personaId)
                return UnscrambleString(JsonText(*p, QStringLiteral("key")), SettingsScrambleKey());
    throw Failure{QStringLiteral("no persona %1 in the sign-in").arg(personaId)};
}

// ---- Commands ----

void signIn(const QString& user)
{
    QTextStream in(stdin);
    const QString password = in.readLine();
    // The callback does nothing, because failures are read from the object after the call and
    // thrown from here.
    TLinkwareAPILogin login(QString(), QString(), {}, [](TLinkwareAPIBaseClass*) {});
    const QString name = user.trimmed();
    if (!login.Login(name, password.trimmed())) {
        // The order matters. Status 200 with a failed login means that the server answered but
        // refused the account; next comes the login's own message, and the bare status is the last
        // resort.
        if (login.StatusCode() == 200)
            throw Failure{QStringLiteral("the account may not sign in (deleted or locked)")};
        if (login.ResultCode != 0 || login.TransportFailed())
            throw Failure{login.ResultMessage};
        throw Failure{QStringLiteral("%1 (%2)").arg(login.StatusText()).arg(login.StatusCode())};
    }
    // Saved before anything is printed, so each persona id in the output can be used by the next
    // command. If saving fails, no record appears at all.
    saveSession(login);
    SaveLinkwareUserName(name, true);
    for (int i = 0; i < login.PersonaCount(); ++i) {
        const TLinkwarePersona* p = login.getPersona(i);
        // Roles share one column, separated by commas. Empty ones are left out so that the list
        // has no gaps.
        QStringList roles;
        for (int r = 0; r < p->RoleCount(); ++r)
            if (!p->getRole(r).isEmpty())
                roles << p->getRole(r);
        printRecord({field(p->UserID()), field(p->OrganisationName), roles.join(QLatin1Char(','))});
    }
}

// Every page of a paged list, from page 0 until a short page.
void fetchAllPages(TLinkwarePagedAPI& list)
{
    // The callers read the records from the list afterwards, so the pages have to collect in this
    // one object. isCacheFull ends the loop once the last page is in. With page 0 fetched first,
    // the limit allows at most 100000 requests.
    list.PageIndex = 0;
    check(list.Get(), list);
    for (int page = 1; !list.isCacheFull && page < kMaxPages; ++page) {
        list.PageIndex = page;
        check(list.Get(), list);
    }
}

TApiEvent quietErrors()
{
    // The event handler for the lists below. It stays silent because check() reports the failure,
    // and a second report would break the rule of one line on standard error.
    return [](TLinkwareAPIBaseClass*) {};
}

void projects(const QString& persona)
{
    TLinkwareProjects list(persona, personaToken(persona), {}, quietErrors());
    fetchAllPages(list);
    for (int i = 0; i < list.GetCount(); ++i) {
        const TLinkwareProject* p = list.GetItem(i);
        // Scripts read these 20 columns by position, so a new field belongs at the end. Empty
        // values still take their place.
        printRecord({field(p->ID), field(p->ProjectNumber), field(p->Description), field(p->Name),
                     field(p->ParentProjectID), field(p->Customer), field(p->NumChildren), field(p->Address2),
                     field(p->Address1), dateField(p->StartDate), field(p->SumPassing), field(p->SumFailing),
                     field(p->SumWarning), field(p->SumOther), field(p->SumResults), field(p->SumExpectedResults),
                     field(p->SumUnknown), dateField(p->UpdatedAt), field(p->Status), field(p->ParentName)});
    }
}

void fetchLabelsets(TLinkwareLabelsets& list, const QString& project)
{
    // The project has to be set before the first page is requested, since each request of the loop
    // is made for it.
    list.ProjectID = project;
    fetchAllPages(list);
}

void labelsets(const QString& persona, const QString& project)
{
    TLinkwareLabelsets list(persona, personaToken(persona), {}, quietErrors());
    fetchLabelsets(list, project);
    for (int i = 0; i < list.GetCount(); ++i) {
        const TLinkwareLabelSet* s = list.GetItem(i);
        printRecord({field(s->Stop), field(s->Start), field(s->SetType), field(s->ID), field(s->Name),
                     field(s->Count), field(s->ProjectID)});
    }
}

void cableIds(const QString& persona, const QString& project, const QString& labelset)
{
    // Read once and reused for every request below, so the session file is opened a single time.
    const QString token = personaToken(persona);
    QStringList sets;
    // A given label set is used as it is, without asking whether it belongs to the project.
    // Otherwise every set of the project is looked up first.
    if (!labelset.isEmpty()) {
        sets << labelset;
    } else {
        TLinkwareLabelsets list(persona, token, {}, quietErrors());
        fetchLabelsets(list, project);
        for (int i = 0; i < list.GetCount(); ++i)
            sets << list.GetItem(i)->ID;
    }
    for (const QString& id : sets) {
        // A new object for each set, so the records of one set are not printed again with the
        // next. Three sets mean three requests. If the third fails, the records of the first two
        // are already out, and the exit status is still 1.
        TLinkwareLabels labels(persona, token, {}, quietErrors());
        labels.LabelsetID = id;
        labels.ProjectID = project;
        labels.Expanded = true;
        check(labels.Get(), labels);
        for (int i = 0; i < labels.GetCount(); ++i) {
            const TLinkwareLabel* l = labels.GetLabel(i);
            printRecord({field(l->Name), field(l->LabelStatus()), field(l->Test), field(l->TestStandard),
                         field(l->LabelStatusText())});
        }
    }
}

void equipment(const QString& persona)
{
    TLinkwareAssets list(persona, personaToken(persona), {}, quietErrors());
    // A single request, with no page loop, fills this list.
    check(list.Get(), list);
    for (int i = 0; i < list.GetCount(); ++i) {
        const TLinkwareAsset* a = list.GetAsset(i);
        // The hardware type appears twice: as its number in the third column and as text in the
        // last.
        printRecord({dateField(a->CreatedAt), field(a->HwVersion), field(int(a->HWType)), field(a->Id),
                     field(a->Model), field(a->OrganizationId), field(a->SerialNumber), dateField(a->UpdatedAt),
                     field(a->Version), dateField(a->CalibrationDate), dateField(a->FirstUseDate),
                     dateField(a->LastTestAt), field(a->LastTestId), field(a->HWTypeText)});
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();

    QString host, ca, persona, project, labelset;
    // Collects whatever is not an option: the command first, then its operands. Options may
    // therefore stand before or after the command.
    QStringList words;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Answered as soon as it is met, so only words before it count: "projects --help" prints
        // one line, "--help projects" prints them all. No server is needed for it.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            // After a command, that command's line.
            const QString command = words.value(0);
            for (QString line : QString::fromLatin1(kUsage).split(QLatin1Char('\n'))) {
                // Cuts off "usage: " or the padding in front, so that each line can be printed
                // again with the same prefix.
                line = line.mid(line.indexOf(QLatin1String("qv-linkware")));
                // The "] " in front and the space or line end behind make this a match on the
                // whole command word, not on a part of an option.
                if (command.isEmpty() || line.contains(QLatin1String("] ") + command + QLatin1Char(' ')) ||
                    line.endsWith(QLatin1String("] ") + command))
                    std::printf("usage: %s\n", qPrintable(line));
            }
            return 0;
        }
        // Maps an option to the variable it fills, so the check for a missing value is written
        // once. A new option with a value needs only another line here.
        QString* target = a == QLatin1String("--host")        ? &host
                        : a == QLatin1String("--ca")          ? &ca
                        : a == QLatin1String("--persona")     ? &persona
                        : a == QLatin1String("--project")     ? &project
                        : a == QLatin1String("--labelset")    ? &labelset
                                                              : nullptr;
        if (target) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("%1 needs a value").arg(a));
            *target = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            // Only a double dash marks an option; a word with a single dash is collected like any
            // other, except for -h above.
            return fail(QStringLiteral("unknown option %1\n%2").arg(a, QString::fromLatin1(kUsage)));
        } else {
            words << a;
        }
    }
    if (words.isEmpty())
        return fail(QString::fromLatin1(kUsage));
    // The overrides come before the host test below and before any request. Without --host, a
    // server that is already configured is used, and the run stops if there is none.
    if (!host.isEmpty())
        SetLinkwareApiHostOverride(host);
    if (!ca.isEmpty())
        SetLinkwareCAFileOverride(ca);
    if (LinkwareApiHost().isEmpty())
        return fail(QStringLiteral("no server: give --host URL"));

    // Leaves only the operands in words, which is why signin expects exactly one.
    const QString command = words.takeFirst();
    // Throws Failure, so it may only be called inside the try block below.
    auto need = [&command](const QString& value, const char* option) {
        if (value.isEmpty())
            throw Failure{QStringLiteral("%1 needs %2").arg(command, QString::fromLatin1(option))};
    };
    try {
        if (command == QLatin1String("signin")) {
            if (words.size() != 1)
                return fail(QStringLiteral("signin needs the user name"));
            signIn(words.front());
        } else if (command == QLatin1String("projects")) {
            need(persona, "--persona ID");
            projects(persona);
        } else if (command == QLatin1String("labelsets")) {
            need(persona, "--persona ID");
            need(project, "--project ID");
            labelsets(persona, project);
        } else if (command == QLatin1String("cableids")) {
            need(persona, "--persona ID");
            need(project, "--project ID");
            cableIds(persona, project, labelset);
        } else if (command == QLatin1String("equipment")) {
            need(persona, "--persona ID");
            equipment(persona);
        } else {
            return fail(QStringLiteral("unknown command %1\n%2").arg(command, QString::fromLatin1(kUsage)));
        }
    } catch (const Failure& f) {
        return fail(f.message);
    } catch (const std::exception& e) {
        // Covers exceptions from the libraries, so these also end as one line and status 1 instead
        // of aborting the program.
        return fail(QString::fromStdString(e.what()));
    }
    return 0;
}
