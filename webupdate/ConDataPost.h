#pragma once
// TDataPost: a topic and named fields sent to the update service's
// submission script as one form post; the first line of the answer decides
// the result, the rest stays in the input buffer for the caller (an asset
// answer continues as a chunked download).
//
// Without TLS support the post fails with a message instead of ending the
// program: a print-log upload or a feedback post must never cost the user
// unsaved work.
#include "webupdate/ConFileTransfer.h"

#include <QByteArray>
#include <QStringList>

// The application title without characters below 32 or above 122, and
// " Version" after it for the maker's own brand.
QString SoftwareTitleText();

class TDataPost : public TFileTransfer {
public:
    TDataPost();
    ~TDataPost() override;

    QString ClassName() const override { return QStringLiteral("TDataPost"); }
    bool checkInProgress() const override { return TFileTransfer::checkInProgress() || !FTopic.isEmpty(); }

    // Empties the fields, sets the topic and adds "currentversion" and "version".
    void Init(const QString& strtopic);
    // Adds or replaces (in its place) the line "name=escaped value"; an
    // empty value goes as one blank, an empty name is ignored.
    void Add(const QString& fldName, const QString& fldData);
    void Add(const QString& fldName, int fldData);
    // Lines as they are (no escaping).
    void Add(const QStringList& lines);
    void SetData(const QStringList& lines) { FData = lines; }
    const QStringList& Data() const { return FData; }
    void SetTopic(const QString& text) { FTopic = text; }
    const QString& Topic() const { return FTopic; }
    // The body of the last post, 8-bit as sent.
    const QByteArray& DataStr() const { return FDataStr; }

    void SetURL(const QString& url) override;

    // Posts to sURL, waiting at most timeout seconds for the answer's header
    // and its first line. 200 for a first line "ack" or "noreg", 422 for one
    // beginning "ERROR" or an empty answer, 404 without fields, topic,
    // header or TLS support or when aborted, else the HTTP status. The
    // topic is cleared afterwards. A set Abort stays set: the transfer was
    // stopped, so later posts fail too until the caller clears it.
    int Submit(const QString& sURL, int timeout);

    static QString EscapeFormValue(const QString& value);

    // Whether TLS can be used (tests replace the probe).
    static bool TlsAvailable();
    static void SetTlsProbe(std::function<bool()> probe);
    // The message shown once when a post is made without TLS support.
    static QString NoTlsMessage() { return QStringLiteral("Unable to run this software. Please reinstall"); }

private:
    QStringList FData;
    QString FTopic;
    QByteArray FDataStr;
    bool FNoTls = false;
};
