// The catalogue file's value rules and the catalogue's entries: loading
// template files (variants), applying catalogue items, lookups and the copy
// into a job's template set.
#include "shell/TemplateCatalogue.h"
#include "shell/TemplatesXml.h"
#include "tests/shell/CatalogueTestSupport.h"

#include "document/TmpSet.h"
#include "foundation/FileUtil.h"
#include "printing/options/ThermalOptions.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <memory>

using namespace shelltest;

namespace {

// One item applied to the entry, as the catalogue file holds it.
void applyItem(TTemplateFile& entry, const QString& itemBody)
{
    // The dir attribute has to be there: ParseTemplatesXML rejects a Templates root without one.
    // The item body goes in unescaped, so a caller passes finished child elements such as Media or
    // Thermal.
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?><Templates dir=\"Templates\\\"><Item>%1</Item></Templates>")
                            .arg(itemBody);
    const TXMLTemplatesType root = ParseTemplatesXML(xml.toUtf8(), QStringLiteral("test.xml"));
    // LoadXML works on an entry that may already hold values. Tests set a value first, or apply a
    // second item to the same entry, to tell apart a missing child that keeps the value and one
    // that resets it.
    entry.LoadXML(root.Items()[0]);
}

} // namespace

TEST(CatalogueValues, FlagsLettersAndNumbers)
{
    // Just the exact text Y counts as true. Lower case, a longer word, a leading blank and an
    // empty text all read as false, without an error.
    struct Flag {
        const char* text;
        bool value;
    } flags[] = {{"Y", true}, {"y", false}, {"Yes", false}, {"", false}, {" Y", false}};
    for (const Flag& f : flags)
        EXPECT_EQ(CatalogueValue::Flag(QString::fromLatin1(f.text)), f.value) << f.text;

    // An empty text answers N, so a missing value acts like a written No. Otherwise the first
    // letter comes back in upper case, fast giving F.
    EXPECT_EQ(CatalogueValue::FirstLetter(QString()), QLatin1Char('N'));
    EXPECT_EQ(CatalogueValue::FirstLetter(QStringLiteral("fast")), QLatin1Char('F'));

    // Blanks around the number are accepted and a minus sign is read.
    EXPECT_EQ(CatalogueValue::WholeNumber(QStringLiteral(" 42 "), QStringLiteral("Darkness")), 42);
    EXPECT_EQ(CatalogueValue::WholeNumber(QStringLiteral("-7"), QStringLiteral("Darkness")), -7);
    // Text that is not entirely a whole number throws instead of falling back to 0. The last one,
    // 99999999999, is all digits but lies beyond the 32-bit limit of 2147483647, so overflow is an
    // error too and does not wrap.
    for (const char* bad : {"", "1.5", "twelve", "12a", "99999999999"})
        EXPECT_THROW(CatalogueValue::WholeNumber(QString::fromLatin1(bad), QStringLiteral("Darkness")),
                     ETemplateCatalogueError)
            << bad;
}

// Offset is lenient where WholeNumber is strict: unreadable text becomes 0 and nothing is thrown.
// X is written in each case, Y just when the text has a comma.
TEST(CatalogueValues, OffsetTexts)
{
    struct Case {
        const char* text;
        int32_t x, y; // y starts at 7
    } cases[] = {
        {"12", 12, 7},        // no comma: Y keeps its value
        {"12,-3", 12, -3},    //
        {"ab,cd", 0, 0},      // letters on both sides
        {"5,1234567", 5, 12345}, // at most five characters after the comma
        {"", 0, 7},
    };
    for (const Case& c : cases) {
        // The start values differ from the expected ones on purpose. X begins at 99, so a result
        // of 0 proves it was written; Y begins at 7, so a 7 afterwards proves it was left alone.
        // Both are set afresh for each case.
        int32_t x = 99, y = 7;
        CatalogueValue::Offset(QString::fromLatin1(c.text), x, y);
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
    }
}

// The gft prefix must match in case, while the word after it may be in any case, as gftacross
// shows. Unknown, bare or empty texts fall back to gftPaged. A reversed name in the wrong case
// loses just its reversal: gftverticalreversed still gives gftVertical.
TEST(CatalogueValues, LayoutTexts)
{
    struct Case {
        const char* text;
        GFTFormat layout;
    } cases[] = {
        {"gftpagedreversed", gftPaged}, // the reversed forms need their exact text
        {"gftPagedReversed", gftPagedReversed},
        {"GFTAcross", gftPaged},        // the prefix is case-sensitive
        {"gftacross", gftAcross},
        {"gftMultiRoll", gftMultiRoll},
        {"gftReversed", gftReversed},
        {"gftsingle", gftSingle},
        {"gftVertical", gftVertical},
        {"gftverticalreversed", gftVertical},
        {"gftVerticalReversed", gftVerticalReversed},
        {"gftX", gftPaged},
        {"gft", gftPaged},
        {"", gftPaged},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CatalogueValue::Layout(QString::fromLatin1(c.text)), c.layout) << c.text;
}

// TEST_F takes the suite name from the fixture class, so this empty class gives the tests their
// name and takes all its set-up from CatalogueTest.
class TemplateCatalogue : public CatalogueTest {};

TEST_F(TemplateCatalogue, ThermalItemRules)
{
    // Each row is one Thermal body with the state expected after it. Rotate follows the exact Y
    // rule of CatalogueValue::Flag, and Offset follows CatalogueValue::Offset: 12 alone sets X and
    // leaves Y at the 5 set below, while 12,-3 replaces both.
    struct Case {
        const char* thermal;
        bool cutterSwitch;
        bool rotated, cutterOn;
        int32_t offsetX, offsetY;
    } cases[] = {
        {"<Rotate>y</Rotate>", true, false, true, 0, 5},
        {"<Rotate>Yes</Rotate>", true, false, true, 0, 5},
        {"<Rotate>Y</Rotate><Offset>12</Offset>", true, true, true, 12, 5},
        {"<Offset>12,-3</Offset>", true, false, true, 12, -3},
        // No Cutter child: kept under CUTTER, off without it.
        {"<Sensor>Reflective</Sensor>", true, false, true, 0, 5},
        {"<Sensor>Reflective</Sensor>", false, false, false, 0, 5},
        {"<Cutter>N</Cutter>", true, false, false, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thermal);
        // Set before the item is applied, because the outcome for a missing Cutter child depends
        // on this switch. The two Sensor rows have the same XML and differ here alone.
        SetFeature(swCutter, c.cutterSwitch);
        TTemplateFile entry(nullptr);
        // Y at 5 and the cutter on are the values a row may keep or change. Without them a kept
        // value could not be told from one that was reset.
        entry.SetOffsetY(5);
        entry.SetCutterOn(true);
        applyItem(entry, QStringLiteral("<Thermal>%1</Thermal>").arg(QString::fromLatin1(c.thermal)));
        EXPECT_EQ(entry.GetRotated(), c.rotated);
        EXPECT_EQ(entry.GetCutterOn(), c.cutterOn);
        EXPECT_EQ(entry.GetOffsetX(), c.offsetX);
        EXPECT_EQ(entry.GetOffsetY(), c.offsetY);
    }
}

TEST_F(TemplateCatalogue, ItemValuesAndDefaults)
{
    TTemplateFile entry(nullptr);
    // These three show three outcomes: Darkness is present and goes from 20 to 30, the delay has
    // no child and stays at 1234, and Dials is present but empty, which replaces 3,4.
    entry.SetDarkness(20);
    entry.SetDelay(1234);
    entry.FDials = QStringLiteral("3,4");
    // One item that fills most groups at once. Words are given in mixed case, and Media and
    // CutterAction come back in upper case. FineTune is left out on purpose, to see its defaults.
    applyItem(entry, QStringLiteral("<Media>thermal</Media><Splits><Split>1,2</Split></Splits>"
                                    "<Thermal><Sensor>see-through</Sensor><Sensitivity>low</Sensitivity>"
                                    "<Speed>Medium</Speed><Darkness>30</Darkness><CutterAction>through</CutterAction>"
                                    "<Dials></Dials><DoublePrint>60</DoublePrint><RollBack>N</RollBack></Thermal>"
                                    "<Lines><LineType>Dotted</LineType><LineSize>250</LineSize><CutLine>Full</CutLine></Lines>"
                                    "<MZoom>150</MZoom><PreviousNames><Alias>old-a</Alias><Alias>old-b</Alias></PreviousNames>"
                                    "<Remarks>note</Remarks><ListOrder>Y</ListOrder>"));
    EXPECT_EQ(entry.FMedia, "THERMAL");
    EXPECT_EQ(entry.Split1(), "1,2");
    // A Splits group with one Split leaves the second text empty. The two default texts appear
    // just when the whole group is missing, as the second item below shows.
    EXPECT_EQ(entry.Split2(), "");
    EXPECT_EQ(entry.GetSensor(), tseSeeThrough);
    EXPECT_EQ(entry.GetSensitivity(), tsvLow);
    // The speed words are held as numbers: Medium is 3 here, and Fast is 4 in the AssignXMLProps
    // test.
    EXPECT_EQ(entry.FSpeed, 3);
    EXPECT_EQ(entry.GetDarkness(), 30);
    EXPECT_EQ(entry.GetDelay(), 1234); // absent: kept
    EXPECT_EQ(entry.GetCutterAction(), "THROUGH");
    EXPECT_EQ(entry.FDials, "0,0"); // present but empty
    EXPECT_EQ(entry.DoublePrint(), 60);
    EXPECT_FALSE(entry.RollBack());
    // No element names the override itself; having a Lines group turns it on, and the second item,
    // which has none, turns it off.
    EXPECT_TRUE(entry.FLineOverride);
    EXPECT_EQ(entry.FLineStyle, plat::psDot);
    EXPECT_EQ(entry.FLineSize, 250);
    EXPECT_TRUE(entry.FHSLineFull);
    EXPECT_EQ(entry.FMainZoom, 150);
    // No FineTune: the frame and limits clear, both pictures are the rectangle.
    EXPECT_EQ(entry.FTopImgName, "Rectangle.jpg");
    EXPECT_EQ(entry.FBotImgName, "Rectangle.jpg");
    EXPECT_EQ(entry.FGFTLayout, gftPaged);
    ASSERT_EQ(entry.AliasCount(), 2);
    // Aliases count from 0, so with two of them index 1 is the last. Index 2 is past the end and
    // answers an empty text instead of failing.
    EXPECT_EQ(entry.Alias(1), "old-b");
    EXPECT_EQ(entry.Alias(2), "");
    EXPECT_EQ(entry.Remarks(), "note");
    EXPECT_TRUE(entry.ListOrder());

    // A second item: no splits and no media give the defaults; no Lines
    // clears the override; no Thermal keeps every thermal value.
    applyItem(entry, QStringLiteral("<FineTune><TM>4</TM><MaxH>9</MaxH><Layout>gftAcross</Layout></FineTune>"));
    EXPECT_EQ(entry.Split1(), "11,12,13");
    EXPECT_EQ(entry.Split2(), "21,31,99");
    EXPECT_EQ(entry.FMedia, "LASER");
    EXPECT_EQ(entry.GetDarkness(), 30);
    EXPECT_FALSE(entry.FLineOverride);
    EXPECT_EQ(entry.FBFTTop, 4);
    EXPECT_EQ(entry.FMaxFTH, 9);
    EXPECT_EQ(entry.FGFTLayout, gftAcross);
    // Two plain children of the item differ when absent: Remarks loses the note of the first item,
    // while ListOrder keeps its Y.
    EXPECT_EQ(entry.Remarks(), "");
    EXPECT_TRUE(entry.ListOrder()); // absent: kept
}

TEST_F(TemplateCatalogue, ABrokenNumberFailsAndChangesNothing)
{
    TTemplateFile entry(nullptr);
    entry.SetDarkness(20);
    const QString before = entry.FMedia;
    // Media is valid and stands before the broken Darkness. If LoadXML stored values as it read
    // them, FMedia would already be THERMAL when the number throws, so all numbers have to be read
    // before anything is stored.
    EXPECT_THROW(applyItem(entry, QStringLiteral("<Media>Thermal</Media><Thermal><Darkness>dark</Darkness></Thermal>")),
                 ETemplateCatalogueError);
    EXPECT_EQ(entry.FMedia, before);
    EXPECT_EQ(entry.GetDarkness(), 20);
    // The same rule for the Lines group: its presence would set the override, but the unreadable
    // LineSize must stop that as well.
    EXPECT_THROW(applyItem(entry, QStringLiteral("<Lines><LineSize>thin</LineSize></Lines>")), ETemplateCatalogueError);
    EXPECT_FALSE(entry.FLineOverride);
}

TEST_F(TemplateCatalogue, EntrySplitRules)
{
    TTemplateFile entry(nullptr);
    // An empty first split is stored as 00, which counts as no split: a second split given while
    // it stands reads back empty. Hence the order below, first split before second.
    entry.SetSplit1(QString());
    EXPECT_EQ(entry.Split1(), "00");
    entry.SetSplit2(QStringLiteral("5"));
    EXPECT_EQ(entry.Split2(), "");
    entry.SetSplit1(QStringLiteral("1"));
    entry.SetSplit2(QStringLiteral("5"));
    EXPECT_EQ(entry.Split2(), "5");
}

TEST_F(TemplateCatalogue, VariantsKeepTheLongerName)
{
    // All three files carry the same application, type and part number, so they compete for one
    // entry and the file name alone decides. ABC123P05 is the beginning of ABC123P05X, which makes
    // the longer one win.
    const QString shortName = WriteTemplate(QStringLiteral("ABC123P05.qzt"), "Cable", "Wrap", "ABC123");
    const QString longName = WriteTemplate(QStringLiteral("ABC123P05X.qzt"), "Cable", "Wrap", "ABC123");
    const QString other = WriteTemplate(QStringLiteral("ZZZ.qzt"), "Cable", "Wrap", "ABC123");
    // Both orders run because they take different ways: the longer name either replaces the entry
    // already there or causes the shorter newcomer to be dropped.
    for (const QStringList& order : {QStringList{shortName, longName}, QStringList{longName, shortName}}) {
        TTemplateFiles files(nullptr, false);
        for (const QString& f : order)
            files.AddFile(f);
        ASSERT_EQ(files.Count(), 1);
        EXPECT_EQ(files.Items(0)->TemplateFileName(), "ABC123P05X.qzt");
    }
    // Names that do not begin one with the other: the first stays.
    TTemplateFiles files(nullptr, false);
    // Neither ZZZ nor ABC123P05 begins the other, so length plays no part and the entry that came
    // first is kept.
    files.AddFile(other);
    files.AddFile(shortName);
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.Items(0)->TemplateFileName(), "ZZZ.qzt");
}

TEST_F(TemplateCatalogue, IncompleteIdentitiesAndBadFilesAllEnterOrNone)
{
    TTemplateFiles files(nullptr, false);
    // The application is empty, so the identity is incomplete and is not used for matching. Both
    // files enter although type and part number are equal.
    files.AddFile(WriteTemplate(QStringLiteral("a.qzt"), "", "Wrap", "P1"));
    files.AddFile(WriteTemplate(QStringLiteral("b.qzt"), "", "Wrap", "P1"));
    QFile junk(templatesDir() + QStringLiteral("junk.qzt"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a template");
    junk.close();
    // AddFile reports neither an unreadable file nor a missing one by throwing; the list just
    // stays as it was, at two entries.
    files.AddFile(junk.fileName());
    files.AddFile(templatesDir() + QStringLiteral("missing.qzt"));
    EXPECT_EQ(files.Count(), 2);
}

TEST_F(TemplateCatalogue, LookupsByNameTypeAndPart)
{
    TTemplateFiles files(nullptr, false);
    files.AddFile(WriteTemplate(QStringLiteral("one.qzt"), "Cable", "Wrap 1", "P-1"));
    files.AddFile(WriteTemplate(QStringLiteral("two.qzt"), "Cable", "Wrap 2", "P-2"));
    files.AddFile(WriteTemplate(QStringLiteral("three.qzt"), "Cable", "Wrap 3", "P-3"));
    ASSERT_EQ(files.Count(), 3);
    // "two" is an alias of one.qzt and of three.qzt, and the file name of two.qzt.
    applyItem(*files.Items(0), QStringLiteral("<PreviousNames><Alias>two</Alias><Alias>last</Alias></PreviousNames>"));
    applyItem(*files.Items(2), QStringLiteral("<PreviousNames><Alias>two</Alias><Alias>gone</Alias></PreviousNames>"));
    // File names are compared without regard to case and come before aliases. Entry 2 also has the
    // alias two, yet the answer is 1.
    EXPECT_EQ(files.IndexByName(QStringLiteral("TWO.QZT")), 1); // a file name wins
    // Aliases are stored without an extension, so gone.qzt is matched by its base name.
    EXPECT_EQ(files.IndexByName(QStringLiteral("gone.qzt")), 2);
    EXPECT_EQ(files.IndexByName(QStringLiteral("Last.qzt")), 0); // the last alias too
    EXPECT_EQ(files.IndexByName(QStringLiteral("none.qzt")), -1);
    files.Delete(1);
    // Deleting slot 1 moves three.qzt from 2 to 1. The file name two.qzt is gone, and of the two
    // entries with that alias, 0 and 1, the later one is returned.
    EXPECT_EQ(files.IndexByName(QStringLiteral("two.qzt")), 1); // among aliases the last entry
    EXPECT_EQ(files.TemplateByTyp(QStringLiteral("WRAP 3")), files.Items(1));
    EXPECT_EQ(files.TemplateByPartNo(QStringLiteral("p-1")), files.Items(0));
    EXPECT_EQ(files.TemplateByName(QStringLiteral("nothing")), nullptr);

    // A copy list refers and releases nothing.
    {
        // With true as second argument the list does not own its entries, so Delete drops the slot
        // alone. The entry is read again after this block and must still be alive.
        TTemplateFiles copy(nullptr, true);
        copy.Add(files.Items(0));
        copy.Delete(0);
    }
    EXPECT_EQ(files.Items(0)->TemplateFileName(), "one.qzt");
}

TEST_F(TemplateCatalogue, TemplateIsPrefixTest)
{
    TTemplateFile entry(nullptr);
    entry.SetQzPartNum(QStringLiteral("ab12cd"));
    entry.SetApplication(QStringLiteral("Cable-Wrap"));
    struct Case {
        const char* code;
        // Case, hyphens and blanks do not count. AB-12 is compared as ab12, which begins ab12cd;
        // cable w is compared as cablew, which begins cablewrap. An empty code begins everything,
        // so it matches.
        bool byApp, result;
    } cases[] = {{"AB-12", false, true}, {"AB-13", false, false}, {"", false, true},
                 {"cable w", true, true}, {"AB", true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(entry.TemplateIs(QString::fromLatin1(c.code), c.byApp), c.result) << c.code;
    // The free function accepts a null entry and answers false, even for the empty code that
    // matches a real entry.
    EXPECT_FALSE(TemplateIs(nullptr, QString(), false));
}

TEST_F(TemplateCatalogue, AssignXMLPropsCopiesTheCatalogueValuesOnly)
{
    TTemplateSet target(nullptr);
    target.SetQzPartNum(QStringLiteral("KEEP"));
    target.SetDarkness(11);
    // With either side null the call answers false, and a given target keeps its values.
    EXPECT_FALSE(AssignXMLProps(nullptr, &target));
    EXPECT_EQ(target.GetDarkness(), 11);
    TTemplateFile entry(nullptr);
    EXPECT_FALSE(AssignXMLProps(&entry, nullptr));

    // The feature is on and the item says Y for the cutter, so a target whose cutter is still off
    // shows that the copy leaves it out, not that the switch suppressed it.
    SetFeature(swCutter, true);
    entry.SetQzPartNum(QStringLiteral("OTHER"));
    applyItem(entry, QStringLiteral("<Media>Thermal</Media><Splits><Split>1</Split><Split>2</Split></Splits>"
                                    "<Thermal><Darkness>28</Darkness><Speed>Fast</Speed><Cutter>Y</Cutter>"
                                    "<DoubleHeat>Y</DoubleHeat><Ribbon>wax</Ribbon></Thermal>"
                                    "<FineTune><TopImgName>top.jpg</TopImgName><ImgMuWidth>5000</ImgMuWidth></FineTune>"
                                    "<Remarks>r</Remarks>"));
    ASSERT_TRUE(AssignXMLProps(&entry, &target));
    EXPECT_EQ(target.FMedia, "THERMAL");
    EXPECT_EQ(target.FSplit1, "1");
    EXPECT_EQ(target.FSplit2, "2");
    EXPECT_EQ(target.GetDarkness(), 28);
    EXPECT_EQ(target.FSpeed, 4);
    EXPECT_TRUE(target.GetDoubleHeat());
    EXPECT_EQ(target.FRibbon, "wax");
    EXPECT_EQ(target.FTopImgName, "top.jpg");
    EXPECT_EQ(target.FBotImgName, "top.jpg"); // an empty bottom picture follows the top one
    EXPECT_EQ(target.FImgMuWidth, 5000);
    EXPECT_EQ(target.FRemarks, "r");
    // Not copied: the cutter, the identity.
    EXPECT_FALSE(target.GetCutterOn());
    EXPECT_EQ(target.FQzPartNum, "KEEP");
}

TEST_F(TemplateCatalogue, CatalogueFilesPlainAndInTheContainer)
{
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                       "<Templates dir=\"Templates\\\"><Browser caption=\"Caf\u00e9\"/>"
                                       "<Item ID=\"a\"><Caption>A</Caption></Item></Templates>");
    // In Latin-1 the accented letter is the single byte E9, which is not valid UTF-8 at this
    // place. The caption can therefore come out right just when the parser follows the declared
    // encoding.
    QByteArray latin1 = xml.toLatin1();
    QFile plain(userDir() + QStringLiteral("plain.xml"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write(latin1);
    plain.close();
    TLockedStream s;
    s.write(latin1);
    ASSERT_TRUE(s.SaveToFile(userDir() + QStringLiteral("locked.xml"), DataFileKey()));
    for (const char* name : {"plain.xml", "locked.xml"}) {
        // The loader gets nothing but a path for both forms, so it has to find out by itself
        // whether the file is plain or in the container.
        const TXMLTemplatesType root = LoadTemplatesXML(userDir() + QString::fromLatin1(name));
        EXPECT_EQ(root.Dir(), "Templates\\") << name;
        EXPECT_EQ(root.Browser().Caption(), QStringLiteral("Caf\u00e9")) << name; // the declared encoding
        ASSERT_EQ(root.Items().Count(), 1);
        EXPECT_EQ(root.Items()[0].Caption(), "A");
    }
    struct Bad {
        const char* xml;
    } bad[] = {{"<Templates><Item/></Templates>"}, {"<Other dir=\"x\"/>"}, {"<Templates dir=\"x\">"}};
    for (const Bad& b : bad)
        EXPECT_THROW(ParseTemplatesXML(QByteArray(b.xml), QStringLiteral("bad.xml")), ETemplateCatalogueError) << b.xml;
    EXPECT_THROW(LoadTemplatesXML(userDir() + QStringLiteral("missing.xml")), ETemplateCatalogueError);
}

namespace {

// The list as file names, "-" for an empty slot.
QString catalogueSlots(const TTemplateFiles& files)
{
    QStringList out;
    for (int i = 0; i < files.Count(); ++i)
        out << (files.Items(i) ? files.Items(i)->TemplateFileName() : QStringLiteral("-"));
    return out.join(QLatin1Char(' '));
}

// The parsed tree as text: names, attributes, texts and children.
QString elementText(const TXMLElement& e)
{
    // An element a with attribute b=1, text t and an empty child c gives a b=1[t](c[]). Attributes
    // and children keep their stored order, so trees that differ in order alone compare as
    // different.
    QString s = e.Name;
    for (const auto& a : e.Attributes)
        s += QLatin1Char(' ') + a.first + QLatin1Char('=') + a.second;
    s += QLatin1Char('[') + e.Text + QLatin1Char(']');
    for (const auto& c : e.Children)
        s += QLatin1Char('(') + elementText(*c) + QLatin1Char(')');
    return s;
}

// The switch is static and so shared by all lists. The destructor turns the index back on even
// when an ASSERT leaves the test early; it sets true and not the former value, so these objects
// should not be nested.
struct IdentityIndexSwitch {
    explicit IdentityIndexSwitch(bool on) { TTemplateFiles::SetIdentityIndexEnabled(on); }
    ~IdentityIndexSwitch() { TTemplateFiles::SetIdentityIndexEnabled(true); }
};

// Works like IdentityIndexSwitch, for the process-wide cache of parsed catalogue trees.
struct CatalogueCacheSwitch {
    explicit CatalogueCacheSwitch(bool on) { SetTemplatesXmlCacheEnabled(on); }
    ~CatalogueCacheSwitch() { SetTemplatesXmlCacheEnabled(true); }
};

} // namespace

TEST_F(TemplateCatalogue, IdentityIndexGivesTheAnswersOfTheWalk)
{
    // Four files of one template (two variants, a longer one whose extra
    // letter is no variant mark, a name of its own), two without an
    // application, another template and a file that is no template.
    const QMap<QString, QString> file{
        {"P05", WriteTemplate(QStringLiteral("ABC123P05.qzt"), "Cable", "Wrap", "ABC123")},
        {"P05X", WriteTemplate(QStringLiteral("ABC123P05X.qzt"), "Cable", "Wrap", "ABC123")},
        {"P05XY", WriteTemplate(QStringLiteral("ABC123P05XY.qzt"), "Cable", "Wrap", "ABC123")},
        {"ZZZ", WriteTemplate(QStringLiteral("ZZZ.qzt"), "Cable", "Wrap", "ABC123")},
        {"a", WriteTemplate(QStringLiteral("a.qzt"), "", "Wrap", "ABC123")},
        {"b", WriteTemplate(QStringLiteral("b.qzt"), "", "Wrap", "ABC123")},
        {"other", WriteTemplate(QStringLiteral("other.qzt"), "Cable", "Flag", "F1")},
        {"other2", WriteTemplate(QStringLiteral("other2.qzt"), "Cable", "Flag", "F2")},
        {"junk", templatesDir() + QStringLiteral("junk.qzt")},
    };
    // The map holds just a path for junk; the file itself has to be written before the steps below
    // refer to it.
    QFile junk(file["junk"]);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a template");
    junk.close();

    // Steps: a file added; "-N" empties slot N; "+name" appends the file's
    // entry as it stands (a second entry of one template); "xN" deletes
    // slot N.
    const struct {
        const char* steps;
        // Adding walks from slot 0, removes empty slots it passes and stops at an entry that beats
        // the new file. In "P05X other -1 P05" the walk ends at slot 0, so the empty slot 1
        // remains. In "ZZZ +P05 P05X" it ends at ZZZ, so P05 in slot 1 is neither compared nor
        // replaced.
        const char* expected;
    } cases[] = {
        {"P05 P05X", "ABC123P05X.qzt"},
        {"P05X P05", "ABC123P05X.qzt"},
        {"P05 P05X P05XY", "ABC123P05X.qzt"},
        {"ZZZ P05", "ZZZ.qzt"},
        {"P05 ZZZ other", "ABC123P05.qzt other.qzt"},
        {"a b a junk", "a.qzt b.qzt a.qzt"},
        // Empty slots go as far as the walk reaches.
        {"other P05 -0 P05X", "ABC123P05X.qzt"},
        {"P05X other -1 P05", "ABC123P05X.qzt -"},
        {"other2 P05X other -0 -2 P05", "ABC123P05X.qzt -"},
        {"other -0 other2", "other2.qzt"},
        // Two entries of one template: both shorter variants leave.
        {"P05 other +P05 P05X", "other.qzt ABC123P05X.qzt"},
        {"ZZZ +P05 P05X", "ZZZ.qzt ABC123P05.qzt"},
        {"other P05 x0 P05X other", "ABC123P05X.qzt other.qzt"},
        {"P05 other x0 P05X x0 P05", "ABC123P05X.qzt"},
        {"P05 -0 P05X", "ABC123P05X.qzt"},
    };
    for (const auto& c : cases) {
        QString answers[2];
        for (bool indexed : {false, true}) {
            // Set before the list is built and held until it is gone, so a list lives its whole
            // life in one mode.
            IdentityIndexSwitch on(indexed);
            TTemplateFiles files(nullptr, false);
            for (const QString& step : QString::fromLatin1(c.steps).split(QLatin1Char(' '))) {
                if (step.startsWith(QLatin1Char('-'))) {
                    // The slot's entry is freed at once: nothing may look at it again.
                    const int i = step.mid(1).toInt();
                    TTemplateFile* e = files.Items(i);
                    // The slot is emptied before the entry is deleted, so the list holds no
                    // pointer to freed memory. An index that still remembered the entry would be
                    // caught by the next AddFile.
                    files.SetItems(i, nullptr);
                    delete e;
                } else if (step.startsWith(QLatin1Char('x')))
                    files.Delete(step.mid(1).toInt());
                else if (step.startsWith(QLatin1Char('+'))) {
                    auto* e = new TTemplateFile(nullptr);
                    e->SetTemplateFileName(QFileInfo(file[step.mid(1)]).fileName());
                    ASSERT_TRUE(e->Load(file[step.mid(1)]));
                    // Add appends without the variant comparison that AddFile makes. This is how a
                    // list can come to hold two entries of one template.
                    files.Add(e);
                } else
                    files.AddFile(file[step]);
            }
            answers[indexed] = catalogueSlots(files);
        }
        // The walk is checked against the written answer and the index against the walk, so a
        // failure shows which of the two went wrong.
        EXPECT_EQ(answers[0], QString::fromLatin1(c.expected)) << c.steps;
        EXPECT_EQ(answers[1], answers[0]) << c.steps;
    }
}

TEST_F(TemplateCatalogue, KeptCatalogueTreesFollowTheFilesBytes)
{
    // The captions First and Fresh have five letters each, so exchanging them leaves the length of
    // the XML unchanged.
    const auto catalogue = [](const char* caption) {
        return QStringLiteral("<Templates dir=\"Templates\\\"><Browser caption=\"%1\"/>"
                              "<Item ID=\"a\"><Caption>A</Caption><Item><TemplateFile>x</TemplateFile></Item></Item>"
                              "</Templates>")
            .arg(QLatin1String(caption));
    };
    for (bool container : {false, true}) {
        SCOPED_TRACE(container ? "in the container" : "plain");
        const QString path = userDir() + QStringLiteral("kept.xml");
        WriteXml(QStringLiteral("kept.xml"), catalogue("First"), container);
        const TXMLTemplatesType first = LoadTemplatesXML(path);
        const TXMLTemplatesType again = LoadTemplatesXML(path);
        // Compares addresses, not contents: the second load must hand out the very same tree.
        EXPECT_EQ(again.Element(), first.Element()) << "the same bytes share the parsed tree";
        {
            CatalogueCacheSwitch off(false);
            const TXMLTemplatesType plain = LoadTemplatesXML(path);
            // The first tree is still held here, so a different address really means a new parse
            // and not reused memory. The next line then checks that both trees have equal
            // contents.
            EXPECT_NE(plain.Element(), first.Element());
            EXPECT_EQ(elementText(*plain.Element()), elementText(*first.Element()));
        }

        // Changed in place: same size, same time stamp, other bytes.
        const QDateTime stamp = QFileInfo(path).lastModified();
        WriteXml(QStringLiteral("kept.xml"), catalogue("Fresh"), container);
        // ReadWrite is needed because WriteOnly alone would truncate the file, and setFileTime
        // works on an open file only.
        QFile touch(path);
        ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touch.setFileTime(stamp, QFileDevice::FileModificationTime));
        touch.close();
        // Makes sure the file system took the old stamp exactly. Otherwise the reload below could
        // succeed because of the time and would prove nothing about the bytes.
        ASSERT_EQ(QFileInfo(path).lastModified(), stamp);
        const TXMLTemplatesType changed = LoadTemplatesXML(path);
        EXPECT_EQ(changed.Browser().Caption(), "Fresh");
        EXPECT_EQ(first.Browser().Caption(), "First") << "a tree handed out stays as it was";

        // A file that no longer parses fails every time; none of it is kept.
        WriteXml(QStringLiteral("kept.xml"), QStringLiteral("<Templates dir=\"x\">"), container);
        EXPECT_THROW(LoadTemplatesXML(path), ETemplateCatalogueError);
        // The second call would show a failed parse that had left something in the cache, by
        // returning a tree instead of throwing.
        EXPECT_THROW(LoadTemplatesXML(path), ETemplateCatalogueError);
        WriteXml(QStringLiteral("kept.xml"), catalogue("Fresh"), container);
        EXPECT_EQ(LoadTemplatesXML(path).Browser().Caption(), "Fresh");
    }
    // Another file with the same bytes is a file of its own.
    WriteXml(QStringLiteral("one.xml"), catalogue("Same"));
    WriteXml(QStringLiteral("two.xml"), catalogue("Same"));
    // Both temporaries live until the comparison is done, so the two trees exist at the same time
    // and cannot share an address by chance.
    EXPECT_NE(LoadTemplatesXML(userDir() + QStringLiteral("one.xml")).Element(),
              LoadTemplatesXML(userDir() + QStringLiteral("two.xml")).Element());
}
