#pragma once
// The LinkWare Live REST client. Every object is a request and the record
// its answer fills: it builds the address of its endpoint, authenticates
// with HTTP Basic credentials, runs the exchange synchronously on the GUI
// thread (a local event loop with a time-out), copies status, text and
// body into itself and parses a 200 answer into its own fields.
//
// Credentials travel only in the Authorization header: addresses, the JSON
// form and the project cache never hold a user name, password or remember
// token. Redirects are followed over https only; one to another server goes
// without the Authorization header, cookies or a body. TLS
// peers are always verified; a CA file setting replaces the trusted CAs
// (tests).
//
//   TLinkwareAPILogin login(QString(), QString(), {}, onError);
//   if (login.Login(user, password)) {
//       TLinkwareProjects projects(login.ActiveUserID(), login.ActiveRememberToken(), {}, onError);
//       projects.Get();                       // page 0, 25 projects
//   }
#include "foundation/QzEventTypes.h"
#include "import/classRTTIObjectStreamer.h"
#include "linkware/constants_linkWareLiveAPI.h"

#include "platform/json/Json.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QNetworkAccessManager;

// A request that got no HTTP answer (connection, TLS, time-out).
class ELinkwareTransportError : public plat::Exception {
public:
    using Exception::Exception;
};
// An answer or cache that cannot be read.
class ELinkwareDataError : public plat::Exception {
public:
    using Exception::Exception;
};
// An index outside a list.
class ELinkwareRangeError : public plat::Exception {
public:
    using Exception::Exception;
};

// HTTP Basic credentials of one request.
struct TLinkwareCredentials {
    QString User;
    QString Password;
    bool isEmpty() const { return User.isEmpty() && Password.isEmpty(); }
};

// Connection settings: per-user values under "LinkWare" ("ApiHost",
// "WebsiteURL", "ApiAccount", "ApiAccountKey" (scrambled: obfuscation, not
// protection), "CAFile", "TimeoutMs"), all empty by default. The environment
// variable QV_LINKWARE_API_ACCOUNT ("user:password") and the overrides below
// take precedence; the developers' tools and tests use them.
QString LinkwareApiHost();
void SetLinkwareApiHost(const QString& host);
TLinkwareCredentials LinkwareApiAccount();
void SetLinkwareApiAccount(const QString& user, const QString& password);
QString LinkwareWebsiteAddress();
void SetLinkwareWebsiteAddress(const QString& url);
QString LinkwareCAFile();
void SetLinkwareCAFile(const QString& path);
int LinkwareTimeoutMs(); // 30000 by default
// The largest answer read (64 MiB): a bigger one is refused while it arrives.
constexpr qint64 LinkwareMaxAnswerBytes = qint64(64) << 20;
// Process-wide overrides (empty: the setting applies).
void SetLinkwareApiHostOverride(const QString& host);
void SetLinkwareCAFileOverride(const QString& path);

// The fixed prefix of every persona's request user name ("orlenby-" + id).
constexpr const char* LinkwareUserPrefix = "orlenby";
constexpr const char* LinkwareDefaultUserAgent = "Quibrel Kestrin REST Client";

// Address builders. The API host may be given with or without "https://".
QString GetApiRoot();                                     // host + "/v1"
QString GetRequestBaseURL();                              // "https://" + root
QString BuildRequestURL(const QStringList& aSegments);    // base + "/" + each segment
TLinkwareCredentials GetRequestCredentials(const QString& aUserId, const QString& aRememberToken);
QString GetLoginURL();                                    // base + "/users/login"
TLinkwareCredentials GetLoginCredentials();               // the program's API account
QString GetWebsiteURL();

// JSON helpers of the whole client: a missing key or null reads as empty
// text, 0, false or a zero date-time; numbers and texts convert into each
// other where the service is known to send either.
QString JsonText(const plat::JsonObject& o, const QString& key);
int32_t JsonInt(const plat::JsonObject& o, const QString& key);
bool JsonBool(const plat::JsonObject& o, const QString& key);
// ISO 8601 text (any offset) converted to local time.
plat::TDateTime JsonDateTime(const plat::JsonObject& o, const QString& key);
// A date-time as ISO 8601 UTC text; 0 as null.
plat::JsonValue DateTimeToJson(plat::TDateTime dt);

class TLinkwareAPIBaseClass;
using TApiEvent = std::function<void(TLinkwareAPIBaseClass* aRequest)>;

class TLinkwareAPIBaseClass : public QObject, public TObjectBase {
public:
    TLinkwareAPIBaseClass(const QString& userId = QString(), const QString& rememberToken = QString(),
                          TApiEvent afterExecute = {}, TApiEvent onError = {}, const QString& aUserAgent = QString());
    ~TLinkwareAPIBaseClass() override;
    TLinkwareAPIBaseClass(const TLinkwareAPIBaseClass&) = delete;
    TLinkwareAPIBaseClass& operator=(const TLinkwareAPIBaseClass&) = delete;

    int Index() const { return FIndex; }
    void SetIndex(int v) { FIndex = v; }
    const QString& UserID() const { return FUserID; }
    // The remember token: the password of every request. Never logged,
    // written to JSON or stored.
    const QString& Token() const { return FToken; }
    const QString& UserAgent() const { return FUserAgent; }
    void SetUserAgent(const QString& v) { FUserAgent = v; }
    const QString& ResponseContent() const { return FResponseContent; }
    const QString& StatusText() const { return FStatusText; }
    int StatusCode() const { return FStatusCode; }
    // Address of the next or last request, without credentials.
    const QString& URL() const { return FURL; }
    const QString& DisplayLabel() const { return FDisplayLabel; }
    void SetDisplayLabel(const QString& v) { FDisplayLabel = v; }
    const QString& ResponseContentType() const { return FResponseContentType; }
    int64_t ResponseContentLength() const { return FResponseContentLength; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    plat::TDateTime LastFetched() const { return FLastFetched; }
    void SetLastFetched(plat::TDateTime v) { FLastFetched = v; }
    // The address as finally requested (after same-host redirects), query included.
    const QString& FullRequestURI() const { return FFullRequestURI; }
    // The last request got no HTTP answer (its status is then 404).
    bool TransportFailed() const { return FTransportFailed; }

    TApiEvent AfterExecute;
    TApiEvent OnError;

    virtual void AssignTo(TLinkwareAPIBaseClass& aDest) const;
    void Assign(const TLinkwareAPIBaseClass& aSource) { aSource.AssignTo(*this); }
    // Reads the object from a parsed 200 answer; nothing in the base.
    virtual void LoadFromResponse(const plat::JsonValue& aJson);
    virtual plat::JsonObject toJsonObject() const;
    virtual void fromJsonObject(const plat::JsonObject& aJson);
    // The object's own request; true when the answer had status 200. With
    // an empty user id the stored credentials are used again.
    virtual bool Get(const QString& aUserId = QString(), const QString& aRememberToken = QString());

    // Compact JSON text; empty when there is none.
    QString toJson() const;
    // Text that is not a JSON object changes nothing.
    void fromJson(const QString& aText);

    // Stores both when the user id is not empty; an empty id keeps both.
    void setAuthentication(const QString& userId, const QString& rememberToken);

    void ClearQueryParams() { FParams.clear(); }
    QString GetParam(const QString& aName) const;
    void SetParam(const QString& aName, const QString& aValue);
    const std::vector<std::pair<QString, QString>>& QueryParams() const { return FParams; }

    bool ExecuteGet();
    bool ExecutePost();
    // Runs the exchange with the stored credentials. False unless status
    // 200; a transport failure gives status 404 and calls OnError, or
    // raises ELinkwareTransportError when OnError is not set.
    bool Execute(const QString& address);

    // "hh:nn:ss", or empty text when never fetched.
    QString LastFetchedStr() const;
    // Whole minutes since LastFetched; 0 when never fetched.
    int DataAgeMins() const;

protected:
    // The address of the next request and the credentials it carries.
    void SetRequest(const QString& url, const TLinkwareCredentials& auth);
    void SetRequestBody(const QByteArray& body, const QString& contentType);
    void ClearRequestBody();
    // Builds the request address from segments for the stored credentials.
    void SetRequestSegments(const QStringList& segments);
    virtual void HandleAfterExecute();
    virtual void HandleProtocolError();
    void SetToken(const QString& v) { FToken = v; }
    void SetUserID(const QString& v) { FUserID = v; }
    void ClearResponseContent() { FResponseContent.clear(); }

private:
    struct Answer;
    Answer RunExchange(const QString& address);
    void CopyResponse(const Answer& a);
    void LoadFromContent();

    int FIndex = 0;
    QString FUserID;
    QString FToken;
    QString FUserAgent;
    QString FResponseContent;
    QString FStatusText;
    int FStatusCode = 0;
    QString FURL;
    TLinkwareCredentials FRequestAuth;
    QString FDisplayLabel;
    QString FResponseContentType;
    int64_t FResponseContentLength = 0;
    bool FEnabled = true;
    plat::TDateTime FLastFetched = 0;
    QString FFullRequestURI;
    bool FTransportFailed = false;

    QByteArray FMethod = "GET";
    QByteArray FBody;
    QString FBodyContentType;
    std::vector<std::pair<QString, QString>> FParams;
    std::unique_ptr<QNetworkAccessManager> FClient;
};

class TLinkwareCustomAPIRequest : public TLinkwareAPIBaseClass {
public:
    using TLinkwareAPIBaseClass::TLinkwareAPIBaseClass;
    void setPath(const QStringList& aSegments) { FPath = aSegments; }
    const QStringList& Path() const { return FPath; }
    // An empty path keeps the previous address.
    bool Get(const QString& aUserId = QString(), const QString& aRememberToken = QString()) override;

private:
    QStringList FPath;
};

// ---- Sign-in and personas ----

class TLinkwarePersona : public TLinkwareAPIBaseClass {
public:
    // A persona without data (no request).
    TLinkwarePersona(const QString& userId, const QString& rememberToken, TApiEvent afterExecute, TApiEvent onError);
    // Reads the persona from a sign-in answer element, then requests its roles.
    TLinkwarePersona(const QString& userId, const QString& rememberToken, TApiEvent afterExecute, TApiEvent onError,
                     const plat::JsonObject& aJsonPersona);

    QString OrganisationID;
    QString Address2;
    QString Address3;
    QString Address1;
    QString OrganisationName;
    QString BaseUserID;
    QString UserName;
    QString PersonName;
    plat::TDateTime LastLoggedIn = 0;

    const QString& RememberToken() const { return FRememberToken; }
    // The roles request.
    bool Get(const QString& aUserId = QString(), const QString& aRememberToken = QString()) override;
    bool RequestRoles();
    int RoleCount() const { return int(FRoles.size()); }
    // The display name of role i ("Admin", "Owner", "Tech", "Manager"; empty
    // for any other role or index).
    QString getRole(int index) const;
    QString Roles(int index) const { return getRole(index); }
    const QStringList& RoleNames() const { return FRoles; }
    void ClearRoles() { FRoles.clear(); }
    void ClearPersona();
    QString LastLoggedInTime() const;

    void LoadFromResponse(const plat::JsonValue& aJson) override;
    plat::JsonObject toJsonObject() const override;
    void AssignTo(TLinkwareAPIBaseClass& aDest) const override;

    static QString RoleDisplayName(const QString& aRole);

private:
    void ReadPersona(const plat::JsonObject& o);
    QString FRememberToken;
    QStringList FRoles;
};

class TLinkwareAPILogin : public TLinkwareAPIBaseClass {
public:
    TLinkwareAPILogin(const QString& userId = QString(), const QString& rememberToken = QString(),
                      TApiEvent afterExecute = {}, TApiEvent onError = {}, const QString& aUserAgent = QString());
    ~TLinkwareAPILogin() override;

    QString Name;
    bool Deleted = false;
    plat::TDateTime lastLoggedIn = 0;
    int ResultCode = 0;
    QString ResultMessage;
    QString email;
    QString username;
    plat::TDateTime LockedUntil = 0;
    bool KeepToken = true;
    TIntegerValueEvent BeforeSwitchPersona;
    TIntegerValueEvent AfterSwitchPersona;

    // Signs in (callers pass both trimmed); true on status 200 for an
    // account that may sign in.
    bool Login(const QString& aUserName, const QString& aPassword);
    // Forgets the token and user; the persona objects stay, emptied.
    void Logout();
    // Signed in with an active persona; with aTestRequest also checked with
    // the service.
    bool isLoggedIn(bool aTestRequest);
    // Not deleted and not locked at this moment.
    bool canLogin() const;
    // No request: the login object only signs in.
    bool Get(const QString& aUserId = QString(), const QString& aRememberToken = QString()) override;

    int PersonaCount() const { return int(FPersonas.size()); }
    TLinkwarePersona* getPersona(int index) const;
    // The persona at ActivePersonaIndex; an invalid index falls back to 0.
    TLinkwarePersona* ActivePersona();
    int ActivePersonaIndex() const { return FActivePersonaIndex; }
    void SetActivePersonaIndex(int index);
    QString ActiveRememberToken();
    QString ActiveUserID();
    QString organisationName();

    void LoadFromResponse(const plat::JsonValue& aJson) override;
    plat::JsonObject toJsonObject() const override;
    void AssignTo(TLinkwareAPIBaseClass& aDest) const override;

protected:
    void ClearUser();

private:
    std::vector<std::unique_ptr<TLinkwarePersona>> FPersonas;
    int FActivePersonaIndex = -1;
};

// ---- Records ----

class TLinkwareProject : public TLinkwareAPIBaseClass {
public:
    using TLinkwareAPIBaseClass::TLinkwareAPIBaseClass;

    QString ID;
    QString ProjectNumber;
    QString Description;
    QString Name;
    QString ParentProjectID;
    QString Customer;
    int NumChildren = 0;
    QString Address2;
    QString Address1;
    plat::TDateTime StartDate = 0;
    int SumPassing = 0;
    int SumFailing = 0;
    int SumWarning = 0;
    int SumOther = 0;
    int SumResults = 0;
    int SumExpectedResults = 0;
    int SumUnknown = 0;
    plat::TDateTime UpdatedAt = 0;
    QString Status;
    QString ParentName;

    int NumLabels() const { return SumExpectedResults + SumUnknown; }
    // "dd-mmm-yy", or empty text when there is no start date.
    QString StartDateStr() const;
    // "dd-mmm-yy", with includeAge followed by " (1m 3d ago)".
    QString GetUpdatedAtStr(bool includeAge) const;
    bool Matches(const QString& aSearchString, TSearchOperator aOperator) const;

    void LoadFromResponse(const plat::JsonValue& aJson) override;
    plat::JsonObject toJsonObject() const override;
    void fromJsonObject(const plat::JsonObject& aJson) override;
    void AssignTo(TLinkwareAPIBaseClass& aDest) const override;

private:
    void UpdateDisplayLabel();
};

class TLinkwareLabelSet : public TLinkwareAPIBaseClass {
public:
    using TLinkwareAPIBaseClass::TLinkwareAPIBaseClass;

    QString Stop;
    QString Start;
    QString SetType;
    QString ID;
    QString Name;
    int Count = 0;
    QString ProjectID;

    void LoadFromResponse(const plat::JsonValue& aJson) override;
    void AssignTo(TLinkwareAPIBaseClass& aDest) const override;
};

class TLinkwareLabel : public TLinkwareAPIBaseClass {
public:
    using TLinkwareAPIBaseClass::TLinkwareAPIBaseClass;

    QString Name;
    int LabelStatus() const { return FLabelStatus; }
    QString Test;
    QString TestStandard;
    const QString& LabelStatusText() const { return FLabelStatusText; }
    // Stores the status and its text.
    void SetLabelStatus(int aStatus);

    void LoadFromResponse(const plat::JsonValue& aJson) override;
    void AssignTo(TLinkwareAPIBaseClass& aDest) const override;

private:
    int FLabelStatus = 0;
    QString FLabelStatusText = QStringLiteral("Not set");
};

class TLinkwareAsset : public TLinkwareAPIBaseClass {
public:
    using TLinkwareAPIBaseClass::TLinkwareAPIBaseClass;

    plat::TDateTime CreatedAt = 0;
    QString HwVersion;
    TLinkwareAssetHWType HWType = hwNone;
    QString Id;
    QString Model;
    QString OrganizationId;
    QString SerialNumber;
    plat::TDateTime UpdatedAt = 0;
    QString Version;
    plat::TDateTime CalibrationDate = 0;
    plat::TDateTime FirstUseDate = 0;
    plat::TDateTime LastTestAt = 0;
    QString LastTestId;
    QString HWTypeText;

    void LoadFromResponse(const plat::JsonValue& aJson) override;
    void AssignTo(TLinkwareAPIBaseClass& aDest) const override;
};

// ---- Paged lists ----

// The records a list owns, in answer order, each made with the list's
// credentials, events and user agent.
template <class T>
class TLinkwareRecords {
public:
    int Count() const { return int(FItems.size()); }
    // Raises ELinkwareRangeError outside the list.
    T* At(int i) const
    {
        if (i < 0 || i >= Count())
            throw ELinkwareRangeError(QStringLiteral("Argument out of range"));
        return FItems[size_t(i)].get();
    }
    void Clear() { FItems.clear(); }
    static std::unique_ptr<T> NewFor(const TLinkwareAPIBaseClass& owner)
    {
        return std::make_unique<T>(owner.UserID(), owner.Token(), owner.AfterExecute, owner.OnError,
                                   owner.UserAgent());
    }
    // One record per element, read by read (LoadFromResponse when empty),
    // numbered by its position; keep decides which stay.
    void AddFrom(const plat::JsonArray* items, const TLinkwareAPIBaseClass& owner,
                 const std::function<void(T&, const plat::JsonValue&)>& read = {},
                 const std::function<bool(const T&)>& keep = {})
    {
        if (!items)
            return;
        for (int i = 0; i < items->count(); ++i) {
            std::unique_ptr<T> r = NewFor(owner);
            if (read)
                read(*r, items->at(i));
            else
                r->LoadFromResponse(items->at(i));
            r->SetIndex(i);
            if (!keep || keep(*r))
                FItems.push_back(std::move(r));
        }
    }
    void Add(std::unique_ptr<T> r) { FItems.push_back(std::move(r)); }
    // Copies of source's records, made for owner.
    void CopyFrom(const TLinkwareRecords& source, const TLinkwareAPIBaseClass& owner)
    {
        Clear();
        for (const auto& r : source.FItems) {
            std::unique_ptr<T> copy = NewFor(owner);
            copy->Assign(*r);
            FItems.push_back(std::move(copy));
        }
    }
    typename std::vector<std::unique_ptr<T>>::const_iterator begin() const { return FItems.begin(); }
    typename std::vector<std::unique_ptr<T>>::const_iterator end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<T>> FItems;
};


class TLinkwarePagedAPI : public TLinkwareAPIBaseClass {
public:
    using TLinkwareAPIBaseClass::TLinkwareAPIBaseClass;

    // Compact JSON of the answers read so far, every page's items merged.
    QString Cache;
    int PageIndex = 0;
    int PageSize = 25;
    int MaxPageCount = -1;
    int ItemsCount = -1;
    bool isCacheFull = false;
    int Limit = 25; // records asked per request; 0 asks for all

    bool GetPageCached(int i);
    void SetPageCached(int i, bool value);
    int PageCachedCount() const { return int(FPageCached.size()); }
    void InvalidateCache();

    int Offset() const { return PageIndex * PageSize; }
    int PageStart() const { return GetPageStart(); }
    int PageEnd() const { return GetPageEnd(); }
    int Count() const { return GetCount(); }
    virtual int GetPageStart() const;
    virtual int GetPageEnd() const;
    virtual int GetCount() const { return 0; }

    plat::JsonObject toJsonObject() const override;
    void fromJsonObject(const plat::JsonObject& aJson) override;
    void AssignTo(TLinkwareAPIBaseClass& aDest) const override;

    // Appends the received items to Cache.
    void MergeIntoCache(const plat::JsonObject* aAnswer);

protected:
    // First step of reading a page: cache, page flags, completeness.
    void ReadPage(const plat::JsonObject* aAnswer);
    // Last step: the page count known or assumed.
    void UpdateMaxPageCount();
    static int ItemCount(const plat::JsonObject* aAnswer);

private:
    std::vector<bool> FPageCached;
};

class TLinkwareProjects : public TLinkwarePagedAPI {
public:
    using TLinkwarePagedAPI::TLinkwarePagedAPI;
    ~TLinkwareProjects() override;

    bool IncludeSubProjects = false;
    bool JoinNames = false;
    TSearchOperator SearchOperator = soAnd;

    bool Get(const QString& aUserId = QString(), const QString& aRememberToken = QString()) override;
    TLinkwareProject* GetItem(int i) const { return FItems.At(i); }
    int GetCount() const override { return FItems.Count(); }
    void ClearItems() { FItems.Clear(); }
    TLinkwareProject* Find(const QString& aProjectID) const;
    int PageIndexOf(const QString& aID, int aPageSize) const;
    const QString& SearchString() const { return FSearchString; }
    // A different text is stored and the items are cleared.
    void SetSearchString(const QString& v);
    TLinkwareProjectOrderBy Orderby() const { return FOrderby; }
    void SetOrderby(TLinkwareProjectOrderBy v) { FOrderby = v; }
    void ClearSearch();
    int GetPageStart() const override;
    int GetPageEnd() const override;

    void LoadFromResponse(const plat::JsonValue& aJson) override;
    plat::JsonObject toJsonObject() const override;
    void fromJsonObject(const plat::JsonObject& aJson) override;
    void AssignTo(TLinkwareAPIBaseClass& aDest) const override;

private:
    void AddItems(const plat::JsonArray* aItems);
    TLinkwareRecords<TLinkwareProject> FItems;
    QString FSearchString;
    TLinkwareProjectOrderBy FOrderby = pobUpdatedAtDESC;
};

class TLinkwareLabelsets : public TLinkwarePagedAPI {
public:
    using TLinkwarePagedAPI::TLinkwarePagedAPI;
    ~TLinkwareLabelsets() override;

    QString ProjectID;

    bool Get(const QString& aUserId = QString(), const QString& aRememberToken = QString()) override;
    TLinkwareLabelSet* GetItem(int i) const { return FItems.At(i); }
    int GetCount() const override { return FItems.Count(); }
    void ClearItems() { FItems.Clear(); }
    TLinkwareLabelSet* Find(const QString& aID) const;
    int PageIndexOf(const QString& aID, int aPageSize) const;
    int GetPageStart() const override;
    int GetPageEnd() const override;

    void LoadFromResponse(const plat::JsonValue& aJson) override;
    void AssignTo(TLinkwareAPIBaseClass& aDest) const override;

private:
    TLinkwareRecords<TLinkwareLabelSet> FItems;
};

// A list fetched at once, whose records the import model takes.
class TLinkwareBaseList : public TLinkwarePagedAPI {
public:
    using TLinkwarePagedAPI::TLinkwarePagedAPI;

    virtual QString GetItemText(int i) const = 0;
    virtual TLinkwareAPIBaseClass* GetItemObject(int i) const = 0;
    virtual void Clear() = 0;
    QString strings(int i) const { return GetItemText(i); }
    TLinkwareAPIBaseClass* objects(int i) const { return GetItemObject(i); }
    // The record class of record 0 (its class name), or empty text.
    QString ItemClass() const;

    bool isAllEnabled() const;
    void ToggleAll(bool aEnabled);
};

class TLinkwareLabels : public TLinkwareBaseList {
public:
    using TLinkwareBaseList::TLinkwareBaseList;
    ~TLinkwareLabels() override;

    QString LabelsetID;
    // The number of cable IDs in the last answer.
    int LabelsCount = 0;
    // Compact answers ("format=min") with status and test per cable ID.
    bool Expanded = false;
    QString ProjectID;

    bool Get(const QString& aUserId = QString(), const QString& aRememberToken = QString()) override;
    int GetCount() const override { return FLabels.Count(); }
    TLinkwareLabel* GetLabel(int i) const { return FLabels.At(i); }
    QString GetItemText(int i) const override { return GetLabel(i)->Name; }
    TLinkwareAPIBaseClass* GetItemObject(int i) const override { return GetLabel(i); }
    void Clear() override { FLabels.Clear(); }

    void LoadFromResponse(const plat::JsonValue& aJson) override;
    void AssignTo(TLinkwareAPIBaseClass& aDest) const override;

private:
    TLinkwareRecords<TLinkwareLabel> FLabels;
};

class TLinkwareAssets : public TLinkwareBaseList {
public:
    using TLinkwareBaseList::TLinkwareBaseList;
    ~TLinkwareAssets() override;

    bool Get(const QString& aUserId = QString(), const QString& aRememberToken = QString()) override;
    int GetCount() const override { return FAssets.Count(); }
    TLinkwareAsset* GetAsset(int i) const { return FAssets.At(i); }
    QString GetItemText(int i) const override { return GetAsset(i)->Model; }
    TLinkwareAPIBaseClass* GetItemObject(int i) const override { return GetAsset(i); }
    void Clear() override { FAssets.Clear(); }

    void LoadFromResponse(const plat::JsonValue& aJson) override;
    void AssignTo(TLinkwareAPIBaseClass& aDest) const override;

private:
    TLinkwareRecords<TLinkwareAsset> FAssets;
};

// One fetched list per data line of the browse window (entries may be empty).
class TLinkwareCollection {
public:
    void SetCount(int n);
    int Count() const { return int(FItems.size()); }
    TLinkwareBaseList* Items(int i) const;
    void SetItem(int i, std::unique_ptr<TLinkwareBaseList> list);

private:
    std::vector<std::unique_ptr<TLinkwareBaseList>> FItems;
};

// One label-set list per data line.
class TLinkwareLabelsetsList {
public:
    int Add(std::unique_ptr<TLinkwareLabelsets> list);
    int Count() const { return int(FItems.size()); }
    TLinkwareLabelsets* Items(int i) const;
    int indexOf(const QString& aProjectID) const;

private:
    std::vector<std::unique_ptr<TLinkwareLabelsets>> FItems;
};

// The per-persona project cache: one compact JSON text {"projects": ...}
// per persona index, in memory only, kept 15 minutes.
class TLinkwareCache {
public:
    TLinkwareCache() = delete;
    static QString GetProjectsJson(int personaIndex);
    static void SetProjectsJson(int personaIndex, const QString& value);
    static bool CacheExpired();
    static QString LastFetchedStr();
    static void InvalidateCache(bool allPersonas);
    // Inspection for tests and the diagnostic dump.
    static QStringList Slots();
    static int ActiveIndex();

    static constexpr int ExpiryMinutes = 15;

private:
    static plat::TDateTime CacheTime();
};
