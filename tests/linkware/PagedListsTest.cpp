/*
 * Checks how the client's list classes collect records page by page, search them, keep them as
 * JSON and share them through TLinkwareCache. A list's Get() either sends a request for the page
 * at PageIndex or answers from memory, and the server's log shows which of the two happened. Page
 * flags, isCacheFull and MaxPageCount are the state that decides this, so the tests check them
 * after each change. The PagedListsOffline tests feed JSON straight into the objects and need no
 * server.
 */
#include "linkware/classLinkwareLiveAPI.h"
#include "tests/linkware/LinkwareTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace lwdata;

// Counts the records in a list's cached JSON text. Text that is empty or does not parse counts as
// 0.
int itemsIn(const QString& cache)
{
    return QJsonDocument::fromJson(cache.toUtf8()).object().value("items").toArray().size();
}

class PagedLists : public LinkwareServerFixture {
protected:
    int afterCalls = 0;
    TApiEvent after = [this](TLinkwareAPIBaseClass*) { ++afterCalls; };
    // Does nothing, but has to be there: a client object without an error handler may throw, while
    // these tests want to see Get() return false.
    TApiEvent error = [](TLinkwareAPIBaseClass*) {};

    QStringList projectQueries() const
    {
        QStringList out;
        for (const QJsonObject& r : requestsTo("/v1/projects"))
            out << r.value("query").toString();
        return out;
    }
};

// The account has 40 projects and a page holds 25. Page 0 is full, so a further page is assumed;
// page 1 brings 15, fewer than asked for, and that marks the end.
TEST_F(PagedLists, ProjectsArriveInPagesUntilAShortPage)
{
    TLinkwareProjects list(AcmeId, AcmeToken, after, error);
    ASSERT_TRUE(list.Get());
    EXPECT_EQ(list.GetCount(), 25);
    EXPECT_FALSE(list.isCacheFull);
    EXPECT_EQ(list.MaxPageCount, 2); // one more page may exist
    EXPECT_TRUE(list.GetPageCached(0));
    EXPECT_EQ(list.GetItem(0)->ID, "org-1-prj-00"); // most recently updated first
    EXPECT_EQ(list.GetItem(0)->Index(), 0);
    EXPECT_EQ(itemsIn(list.Cache), 25);

    list.PageIndex = 1;
    ASSERT_TRUE(list.Get());
    EXPECT_EQ(list.GetCount(), 40);
    EXPECT_TRUE(list.isCacheFull);
    EXPECT_EQ(list.MaxPageCount, 2);
    EXPECT_EQ(list.PageStart(), 25);
    EXPECT_EQ(list.PageEnd(), 40);
    // Position 25 in the list is position 0 of the second answer, so Index() cannot be used to
    // address the list.
    EXPECT_EQ(list.GetItem(25)->Index(), 0); // its position in its own answer
    // The cache text grows along with the list: it holds both answers' items, not just the last
    // one's.
    EXPECT_EQ(itemsIn(list.Cache), 40);

    // Both pages are in memory now: paging back costs no request.
    list.PageIndex = 0;
    afterCalls = 0;
    ASSERT_TRUE(list.Get());
    // The after handler runs even when the page comes from memory, so a caller can refresh its
    // display the same way in both cases.
    EXPECT_EQ(afterCalls, 1);
    EXPECT_EQ(list.PageStart(), 0);
    EXPECT_EQ(list.PageEnd(), 25);
    EXPECT_EQ(list.GetCount(), 40);
    // Two queries for three Get() calls prove that the third sent nothing.
    EXPECT_EQ(projectQueries(), (QStringList{"limit=25&offset=0&orderBy=updated_at%20DESC",
                                             "limit=25&offset=25&orderBy=updated_at%20DESC"}));
}

TEST_F(PagedLists, QueryFollowsTheListsOptionsAndOrder)
{
    TLinkwareProjects list(AcmeId, AcmeToken, after, error);
    list.IncludeSubProjects = true;
    list.JoinNames = true;
    list.SetOrderby(pobNameASC);
    list.PageSize = 10;
    // The offset is the page index times the page size, 2 times 10 = 20.
    list.PageIndex = 2;
    ASSERT_TRUE(list.Get());
    EXPECT_EQ(projectQueries(), QStringList{"show_sites=true&join_names=true&limit=10&offset=20&orderBy=name%20ASC"});
    // Pages 0 and 1 were never fetched and leave no gap: the first record in memory is the 21st by
    // name.
    EXPECT_EQ(list.GetItem(0)->Name, "Project 20");
    // Pages 0 to 2 plus one that may follow, because ten records filled the page.
    EXPECT_EQ(list.MaxPageCount, 4);
}

TEST_F(PagedLists, AFullFirstPageAndAnEmptySecondPage)
{
    TLinkwareProjects list(BetaId, BetaToken, after, error); // exactly 25 projects
    // A count that is an exact multiple of the page size looks unfinished, since a full page
    // cannot show that it was the last.
    ASSERT_TRUE(list.Get());
    EXPECT_FALSE(list.isCacheFull);
    EXPECT_EQ(list.MaxPageCount, 2);
    list.PageIndex = 1;
    ASSERT_TRUE(list.Get());
    EXPECT_TRUE(list.isCacheFull);
    // The empty page is not marked as cached. The page count returns to 1 and PageIndex steps back
    // to 0, so the list never rests on a page without records.
    EXPECT_FALSE(list.GetPageCached(1));
    EXPECT_EQ(list.MaxPageCount, 1);
    EXPECT_EQ(list.PageIndex, 0);
    EXPECT_EQ(list.GetCount(), 25);
}

TEST_F(PagedLists, SearchFetchesEverythingOnceThenAnswersFromMemory)
{
    TLinkwareProjects list(AcmeId, AcmeToken, after, error);
    ASSERT_TRUE(list.Get());
    list.SetSearchString("PN-007");
    // Setting a search while the list is only partly loaded empties the view; results appear after
    // the next Get(), which must first fetch the rest.
    EXPECT_EQ(list.GetCount(), 0);
    ASSERT_TRUE(list.Get());
    EXPECT_TRUE(list.isCacheFull);
    // ItemsCount is the number of records in memory, GetCount() the number that match the search.
    EXPECT_EQ(list.ItemsCount, 40);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0)->ID, "org-1-prj-07");
    EXPECT_EQ(list.PageStart(), 0);
    EXPECT_EQ(list.PageEnd(), 1);

    struct Case {
        const char* search;
        TSearchOperator op;
        int count;
    };
    // Comma and space both separate terms. "pn-007, pn-012" therefore has an empty term between
    // them, and an empty term matches every record: with soOr that gives all 40. With soAnd it
    // changes nothing, and no record has both numbers.
    const Case cases[] = {
        {"pn-012", soAnd, 1},
        {"pn-01 fit-out", soAnd, 7},       // both terms: PN-010 to PN-019 with a description
        {"pn-007, pn-012", soOr, 40},      // three terms, the middle one empty: everything
        {"pn-007, pn-012", soAnd, 0},
        {"pn-007 pn-012", soOr, 2},
    };
    for (const Case& c : cases) {
        list.SetSearchString(c.search);
        list.SearchOperator = c.op;
        ASSERT_TRUE(list.Get());
        EXPECT_EQ(list.GetCount(), c.count) << c.search;
    }
    // The second query has no limit and no offset: it asked for everything at once, and none of
    // the five searches after it needed a request.
    EXPECT_EQ(projectQueries(), (QStringList{"limit=25&offset=0&orderBy=updated_at%20DESC",
                                             "orderBy=updated_at%20DESC"}));

    // All 40 records stay in memory and are divided into pages again, 25 and 15.
    list.ClearSearch();
    EXPECT_EQ(list.SearchString(), "");
    EXPECT_EQ(list.GetCount(), 40);
    EXPECT_EQ(list.PageIndex, 0);
    EXPECT_EQ(list.MaxPageCount, 2);
    EXPECT_EQ(list.PageEnd(), 25);
}

TEST_F(PagedLists, SearchTermsMatchParts)
{
    TLinkwareProject p;
    p.LoadFromResponse(plat::JsonValue::parse(QStringLiteral(
        R"({"id":"x","name":"Riser B","project_number":"PN-77","description":null,"customer":"Hospital Trust",
            "address1":"1 Ward Road","address2":"Leeds"})")));
    struct Case {
        const char* search;
        TSearchOperator op;
        bool matches;
    };
    // Letter case is ignored, and space, comma and semicolon separate terms. "ser b" matches as
    // the two parts "ser" and "b", while "riser-b" stays one term because a hyphen does not split,
    // and that text occurs in no field. "riser leeds york" fails with soAnd for "york" alone. The
    // empty terms in "trust,," do no harm.
    const Case cases[] = {
        {"", soAnd, true},        {"RISER", soAnd, true},      {"ser b", soAnd, true}, {"riser-b", soAnd, false},
        {"riser;leeds", soAnd, true}, {"riser leeds york", soAnd, false}, {"riser leeds york", soOr, true},
        {"pn-8", soAnd, false},   {"77", soAnd, true},         {"trust,,", soAnd, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.Matches(c.search, c.op), c.matches) << c.search;
}

TEST_F(PagedLists, LabelSetsCableIdsInBothFormsAndEquipment)
{
    TLinkwareLabelsets sets(AcmeId, AcmeToken, after, error);
    sets.ProjectID = "org-1-prj-01";
    ASSERT_TRUE(sets.Get());
    // The project filter goes in front of the paging parameters.
    EXPECT_EQ(requestsTo("/v1/labelsets").value(0).value("query").toString(),
              "project_id=org-1-prj-01&limit=25&offset=0&orderBy=updated_at%20DESC");
    ASSERT_EQ(sets.GetCount(), 2);
    EXPECT_TRUE(sets.isCacheFull);
    const TLinkwareLabelSet* s0 = sets.GetItem(0);
    EXPECT_EQ(s0->ID, "ls-1");
    EXPECT_EQ(s0->SetType, "sequence");
    EXPECT_EQ(s0->Count, 4);
    EXPECT_EQ(s0->ProjectID, "org-1-prj-01");
    EXPECT_EQ(s0->DisplayLabel(), "Floor 1 (A-001 to A-004)");
    const TLinkwareLabelSet* s1 = sets.GetItem(1); // start, stop and name null
    // A null start or stop becomes the text "0", a null name an empty text. The label is then
    // built from the range alone, without brackets.
    EXPECT_EQ(s1->Start, "0");
    EXPECT_EQ(s1->Stop, "0");
    EXPECT_EQ(s1->Name, "");
    EXPECT_EQ(s1->DisplayLabel(), "0 to 0");
    EXPECT_EQ(sets.Find("ls-2"), s1);
    EXPECT_EQ(sets.PageIndexOf("ls-2", 1), 1);
    ASSERT_TRUE(sets.Get());
    // Two records are fewer than a page of 25, so the list was complete and the second Get() sent
    // nothing.
    EXPECT_EQ(requestsTo("/v1/labelsets").size(), 1);

    TLinkwareLabels plain(AcmeId, AcmeToken, after, error);
    plain.LabelsetID = "ls-1";
    ASSERT_TRUE(plain.Get());
    EXPECT_EQ(plain.LabelsCount, 4);
    ASSERT_EQ(plain.GetCount(), 4);
    EXPECT_EQ(plain.GetItemText(2), "A-003");
    // The plain answer leaves the status at 0, shown as "Not set". That differs from "Unknown",
    // which stands for a number without a text of its own.
    EXPECT_EQ(plain.GetLabel(2)->LabelStatus(), 0);
    EXPECT_EQ(plain.GetLabel(2)->LabelStatusText(), "Not set");
    EXPECT_EQ(plain.GetLabel(2)->Index(), 2);

    TLinkwareLabels compact(AcmeId, AcmeToken, after, error);
    compact.LabelsetID = "ls-1";
    // Expanded selects the other answer form: the path is the same, but the query becomes
    // format=min and the records bring a status and test data.
    compact.Expanded = true;
    ASSERT_TRUE(compact.Get());
    const QList<QJsonObject> labelRequests = requestsTo("/v1/labelsets/ls-1/labels");
    ASSERT_EQ(labelRequests.size(), 2);
    EXPECT_EQ(labelRequests[0].value("query").toString(), "");
    EXPECT_EQ(labelRequests[1].value("query").toString(), "format=min");
    ASSERT_EQ(compact.GetCount(), 4);
    // Status 5 and 1 have texts; 2 and 200 do not and both fall back to "Unknown".
    const std::pair<int, const char*> statuses[] = {{5, "Pass"}, {1, "Fail"}, {2, "Unknown"}, {200, "Unknown"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(compact.GetLabel(i)->LabelStatus(), statuses[i].first);
        EXPECT_EQ(compact.GetLabel(i)->LabelStatusText(), statuses[i].second);
    }
    EXPECT_EQ(compact.GetLabel(0)->Test, "Cat6A Perm Link");
    EXPECT_EQ(compact.GetLabel(0)->TestStandard, "TIA-568.2-D");
    EXPECT_EQ(compact.ItemClass(), "TLinkwareLabel");

    TLinkwareAssets assets(AcmeId, AcmeToken, after, error);
    ASSERT_TRUE(assets.Get());
    ASSERT_EQ(assets.GetCount(), 3);
    const TLinkwareAsset* a0 = assets.GetAsset(0);
    EXPECT_EQ(a0->Id, "eq-1");
    EXPECT_EQ(a0->HWType, hwMainUnit);
    EXPECT_EQ(a0->HWTypeText, "Main Unit");
    EXPECT_EQ(a0->SerialNumber, "1234567");
    EXPECT_EQ(a0->OrganizationId, "org-1");
    EXPECT_EQ(a0->LastTestId, "t-9");
    EXPECT_EQ(plat::FormatDateTime("yyyy-mm-dd", a0->CalibrationDate), "2024-02-01");
    EXPECT_EQ(a0->CreatedAt, 0);
    // Null texts become empty and null dates become 0, so a caller tests for 0 before formatting a
    // date.
    const TLinkwareAsset* a1 = assets.GetAsset(1); // nulls
    EXPECT_EQ(a1->HWTypeText, "Module");
    EXPECT_EQ(a1->HwVersion, "");
    EXPECT_EQ(a1->FirstUseDate, 0);
    EXPECT_EQ(a1->UpdatedAt, 0);
    EXPECT_EQ(assets.GetAsset(2)->HWType, hwAdapter);
    EXPECT_EQ(assets.GetItemText(1), "CFP2-Q-QUAD");

    EXPECT_TRUE(assets.isAllEnabled());
    // One disabled record is enough to make isAllEnabled() false, and ToggleAll(true) enables it
    // again.
    assets.GetAsset(1)->SetEnabled(false);
    EXPECT_FALSE(assets.isAllEnabled());
    assets.ToggleAll(true);
    EXPECT_TRUE(assets.isAllEnabled());
}

TEST_F(PagedLists, AFailedRequestLeavesTheListAsItWas)
{
    TLinkwareProjects list(AcmeId, AcmeToken, after, error);
    ASSERT_TRUE(list.Get());
    // Kept for comparison: after the failure the cached text must be identical, not merely hold
    // the same number of items.
    const QString cache = list.Cache;
    server().setControl(R"({"revoked": ["tok-ACME-7f3a9c1e5b"]})");
    list.PageIndex = 1;
    EXPECT_FALSE(list.Get());
    EXPECT_EQ(list.StatusCode(), 401);
    EXPECT_EQ(list.GetCount(), 25);
    EXPECT_EQ(list.Cache, cache);
    // The flag for the failed page stays unset and the list does not count as complete, so the
    // page is not mistaken for loaded.
    EXPECT_FALSE(list.GetPageCached(1));
    EXPECT_FALSE(list.isCacheFull);
}

using PagedListsOffline = SettingsFixture;

TEST_F(PagedListsOffline, PageFlagsSurviveTheJsonFormBeyond32Pages)
{
    TLinkwareProjects list;
    // Setting flag 32 on an empty list must extend it, and by 39 it has 40 entries. The pages
    // passed over stay unset.
    for (int i = 32; i < 40; ++i)
        list.SetPageCached(i, true);
    list.SetPageCached(3, true);
    list.PageIndex = 5;
    list.MaxPageCount = 40;
    list.Cache = R"({"items":[]})";
    const plat::JsonObject o = list.toJsonObject();
    EXPECT_EQ(o.getInt("pageCacheLen"), 40);
    // The current page is not kept: PageIndex was 5, but the form holds 0, and a restored list
    // starts at its first page.
    EXPECT_EQ(o.getInt("pageIndex"), 0);

    TLinkwareProjects back;
    back.fromJson(list.toJson());
    ASSERT_EQ(back.PageCachedCount(), 40);
    // Page 3 checks the lower range and pages 32 to 39 the part that does not fit into 32 bits.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(back.GetPageCached(i), i == 3 || i >= 32) << "page " << i;
    EXPECT_EQ(back.MaxPageCount, 40);
    EXPECT_EQ(back.Cache, list.Cache);
    EXPECT_EQ(back.PageIndex, 0);

    // The older form, a 32-bit mask, is trusted for its first 32 pages only.
    plat::JsonObject old = o;
    // 0b1011 has bits 0, 1 and 3 set. The length in the form is still 40, so the reader has to
    // deal with pages the mask cannot describe.
    old.set("pageCache", 0b1011);
    TLinkwareProjects fromMask;
    fromMask.fromJsonObject(old);
    EXPECT_TRUE(fromMask.GetPageCached(0));
    EXPECT_FALSE(fromMask.GetPageCached(2));
    EXPECT_TRUE(fromMask.GetPageCached(3));
    // Shifting by 32 or 35 can wrap round to bits 0 and 3, which are both set here. These two
    // pages would then wrongly count as cached.
    EXPECT_FALSE(fromMask.GetPageCached(32));
    EXPECT_FALSE(fromMask.GetPageCached(35));
}

TEST_F(PagedListsOffline, ProjectJsonFormRoundTrip)
{
    TLinkwareProjects list("p-1", "secret-token");
    list.LoadFromResponse(plat::JsonValue::parse(QStringLiteral(
        R"({"items":[{"id":"a","name":"North","project_number":"7","description":"Wing","customer":"C",
            "status":"active","address1":"1 Road","address2":"Town","start_date":"2024-03-05T00:00:00Z",
            "updated_at":"2024-04-01T12:00:00Z","num_children":3,"parent":{"id":"p","name":"Campus"},
            "sum_passing_results":1,"sum_failing_results":2,"sum_warning_results":3,"sum_other_results":4,
            "sum_results":10,"sum_expected_results":20,"sum_unknown_results":5}]})")));
    ASSERT_EQ(list.GetCount(), 1);
    const QString json = list.toJson();
    // The list was built with this token, so its absence shows that the form leaves credentials
    // out. The restored records consequently have an empty token.
    EXPECT_FALSE(json.contains("secret-token"));

    TLinkwareProjects back;
    back.fromJson(json);
    ASSERT_EQ(back.GetCount(), 1);
    const TLinkwareProject* p = back.GetItem(0);
    EXPECT_EQ(p->ID, "a");
    EXPECT_EQ(p->ParentProjectID, "p");
    EXPECT_EQ(p->ParentName, ""); // not part of the form
    EXPECT_EQ(p->Status, "active");
    EXPECT_EQ(p->NumChildren, 3);
    EXPECT_EQ(p->NumLabels(), 25);
    EXPECT_EQ(p->SumWarning, 3);
    // The time must survive the text form exactly, since the two values are compared without a
    // tolerance.
    EXPECT_EQ(p->UpdatedAt, list.GetItem(0)->UpdatedAt);
    EXPECT_EQ(p->StartDateStr(), list.GetItem(0)->StartDateStr());
    EXPECT_EQ(p->DisplayLabel(), "Wing");
    EXPECT_TRUE(p->Token().isEmpty());
}

TEST_F(PagedListsOffline, ProjectRecordTexts)
{
    struct Case {
        const char* json;
        const char* display;
    };
    // The label is the first text present in the order description, name, project number, then
    // "Project for" with the customer. Each row removes one more source, and null counts the same
    // as a missing member.
    const Case cases[] = {
        {R"({"description":"Wing","name":"N","project_number":"7","customer":"C"})", "Wing"},
        {R"({"description":null,"name":"N","project_number":"7","customer":"C"})", "N"},
        {R"({"project_number":"7","customer":"C"})", "7"},
        {R"({"customer":"Hospital"})", "Project for Hospital"},
        {R"({"customer":null})", ""},
    };
    for (const Case& c : cases) {
        TLinkwareProject p;
        p.LoadFromResponse(plat::JsonValue::parse(QString::fromUtf8(c.json)));
        EXPECT_EQ(p.DisplayLabel(), c.display) << c.json;
    }

    TLinkwareProject p;
    // A date of 0 means not set and gives an empty text, not the calendar's first day.
    EXPECT_EQ(p.StartDateStr(), "");
    EXPECT_EQ(p.GetUpdatedAtStr(true), "");
    p.StartDate = plat::EncodeDate(2024, 3, 5);
    EXPECT_EQ(p.StartDateStr(), "05-Mar-24");
    // Six in the morning, three days back. From there to today's midnight is 2.75 days, and the
    // fraction is cut off, hence "2d ago". Counting from midnight keeps the result the same at
    // whatever hour the test runs.
    p.UpdatedAt = plat::Date() - 3 + 0.25;
    const QString age = p.GetUpdatedAtStr(true);
    EXPECT_EQ(age, plat::FormatDateTime("dd-mmm-yy", p.UpdatedAt) + " (2d ago)");
    EXPECT_EQ(p.GetUpdatedAtStr(false), plat::FormatDateTime("dd-mmm-yy", p.UpdatedAt));
}

TEST_F(PagedListsOffline, CacheErrorsAndIndexRanges)
{
    TLinkwareProjects list;
    EXPECT_THROW(list.GetItem(0), ELinkwareRangeError);
    try {
        list.MergeIntoCache(nullptr);
        // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW
        // because the message text is checked as well.
        ADD_FAILURE();
    } catch (const ELinkwareDataError& e) {
        EXPECT_EQ(e.Message(), "Invalid received data (Projects Cache)");
    }
    // A damaged cache is reported with a different message from a damaged answer, so the two cases
    // can be told apart.
    list.Cache = "{broken";
    const plat::JsonObject page = plat::JsonObject::parse(QStringLiteral(R"({"items":[{"id":"a"}]})"));
    try {
        list.MergeIntoCache(&page);
        ADD_FAILURE();
    } catch (const ELinkwareDataError& e) {
        EXPECT_EQ(e.Message(), "Invalid cache (Projects Cache)");
    }
    // The first answer's other members stay; every page's items collect.
    list.Cache = R"({"total":2,"items":[{"id":"x"}]})";
    list.MergeIntoCache(&page);
    EXPECT_EQ(list.Cache, R"({"total":2,"items":[{"id":"x"},{"id":"a"}]})");

    TLinkwareAssets assets;
    EXPECT_THROW(assets.GetAsset(0), ELinkwareRangeError);
    // The item class is taken from the records, so an empty list has none. isAllEnabled() is true
    // for an empty list, because no record is disabled.
    EXPECT_EQ(assets.ItemClass(), "");
    EXPECT_TRUE(assets.isAllEnabled());

    TLinkwareCollection lines;
    lines.SetCount(3);
    // Growing creates empty slots: index 2 is in range and gives null, whereas an index past the
    // count throws.
    EXPECT_EQ(lines.Items(2), nullptr);
    lines.SetItem(1, std::make_unique<TLinkwareLabels>());
    // Shrinking drops the object just placed in slot 1, and that index is out of range afterwards.
    lines.SetCount(1);
    EXPECT_EQ(lines.Count(), 1);
    EXPECT_THROW(lines.Items(1), ELinkwareRangeError);

    TLinkwareLabelsetsList perLine;
    auto a = std::make_unique<TLinkwareLabelsets>();
    a->ProjectID = "p-2";
    perLine.Add(std::make_unique<TLinkwareLabelsets>());
    perLine.Add(std::move(a));
    // The first entry has no project ID. The search compares IDs and returns the position, or -1
    // if none matches.
    EXPECT_EQ(perLine.indexOf("p-2"), 1);
    EXPECT_EQ(perLine.indexOf("p-9"), -1);
}

TEST_F(PagedListsOffline, AssignCopiesRecordsWithTheTargetsCredentials)
{
    TLinkwareLabels from("p-1", "t-1");
    from.Expanded = true;
    from.LoadFromResponse(plat::JsonValue::parse(QStringLiteral(R"({"items":[{"name":"A","status":5}]})")));
    from.SetPageCached(0, true);
    // Set to a value that does not fit the single record, to show that Assign does not copy it:
    // the target has -1 afterwards.
    from.ItemsCount = 9;
    TLinkwareLabels to("p-2", "t-2");
    to.Assign(from);
    ASSERT_EQ(to.GetCount(), 1);
    EXPECT_EQ(to.GetLabel(0)->LabelStatusText(), "Pass");
    EXPECT_TRUE(to.Expanded);
    EXPECT_EQ(to.LabelsCount, 1);
    EXPECT_TRUE(to.GetPageCached(0));
    EXPECT_EQ(to.ItemsCount, -1);
    // The target's own "p-2" is overwritten by the source's user, and the copied records carry
    // that same user.
    EXPECT_EQ(to.UserID(), "p-1"); // the base fields come across first
    EXPECT_EQ(to.GetLabel(0)->UserID(), "p-1");
}

TEST_F(PagedLists, ProjectCacheKeepsOneListPerPersonaFor15Minutes)
{
    EXPECT_EQ(TLinkwareCache::GetProjectsJson(3), "");
    // Asking for slot 3 is enough for at least four slots to exist; a slot never filled reads as
    // empty text.
    EXPECT_GE(TLinkwareCache::Slots().size(), 4);
    EXPECT_FALSE(TLinkwareCache::CacheExpired()); // a slot without projects never expires

    TLinkwareProjects list(AcmeId, AcmeToken, after, error);
    ASSERT_TRUE(list.Get());
    TLinkwareCache::SetProjectsJson(1, list.toJson());
    // Storing a list also makes its slot the active one, and LastFetchedStr() below reports that
    // slot's time.
    EXPECT_EQ(TLinkwareCache::ActiveIndex(), 1);
    EXPECT_EQ(TLinkwareCache::GetProjectsJson(1), list.toJson());
    EXPECT_FALSE(TLinkwareCache::CacheExpired());
    EXPECT_EQ(TLinkwareCache::LastFetchedStr(), plat::FormatDateTime("hh:mm", list.LastFetched()));

    TLinkwareProjects restored;
    restored.fromJson(TLinkwareCache::GetProjectsJson(1));
    EXPECT_EQ(restored.GetCount(), 25);
    // The status is part of the JSON form, so a list restored from the cache still looks like one
    // that was answered.
    EXPECT_EQ(restored.StatusCode(), 200);

    const double minute = 1.0 / (24 * 60);
    // The two ages lie on either side of the 15 minutes, far enough away that the time the test
    // takes cannot tip the result.
    for (const auto& [age, expired] : {std::pair{14.5, false}, std::pair{16.5, true}}) {
        list.SetLastFetched(plat::Now() - age * minute);
        TLinkwareCache::SetProjectsJson(1, list.toJson());
        EXPECT_EQ(TLinkwareCache::CacheExpired(), expired) << age;
    }

    // Slot 2 becomes active by being stored, so the next call empties it and leaves slot 1 alone.
    TLinkwareCache::SetProjectsJson(2, list.toJson());
    TLinkwareCache::InvalidateCache(false); // the active slot only
    EXPECT_EQ(TLinkwareCache::GetProjectsJson(2), "");
    EXPECT_NE(TLinkwareCache::GetProjectsJson(1), "");

    // A newly read page drops the active persona's cached list.
    TLinkwareProjects fresh(AcmeId, AcmeToken, after, error);
    ASSERT_TRUE(fresh.Get());
    EXPECT_EQ(TLinkwareCache::GetProjectsJson(1), "");

    // Two slots that are not neighbours are filled, so the loop can show that true clears more
    // than the active one.
    TLinkwareCache::SetProjectsJson(0, list.toJson());
    TLinkwareCache::SetProjectsJson(3, list.toJson());
    TLinkwareCache::InvalidateCache(true);
    for (const QString& slot : TLinkwareCache::Slots())
        EXPECT_EQ(slot, "");
}

} // namespace
