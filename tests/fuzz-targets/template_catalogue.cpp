// The template catalogue ("Templates.xml", plain or in the container):
// parsed, every item at every level applied to a catalogue entry as the
// catalogue does when it loads its template files.
#include "DocumentTarget.h"

#include "shell/TemplateCatalogue.h"
#include "shell/TemplatesXml.h"

namespace {

// Visits the item tree depth first, giving every item a fresh TTemplateFile, so one entry's load
// leaves nothing in the next. A refusal by ETemplateCatalogueError is dropped for that item alone:
// its fields are still read and its children and siblings still visited.
void apply(const TXMLItemTypeList& items, int depth)
{
    // Root items come in at depth 0, so levels 0 to 64 are applied and a call at 65 returns. This
    // bounds the stack used here, however deeply the input nests its items.
    if (depth > 64)
        return;
    for (const TXMLItemType& item : items.All()) {
        TTemplateFile entry(nullptr);
        try {
            entry.LoadXML(item);
        } catch (const ETemplateCatalogueError&) {
        }
        (void)item.ID();
        (void)item.Caption();
        (void)item.Splits().Count();
        (void)item.PreviousNames().Count();
        (void)item.Zoom().MZoom();
        (void)item.FineTune().Layout();
        apply(item.Items(), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartDocument(argc, argv);
    // Every run parses its bytes under the same name, "Templates.xml", so a result kept from one
    // run could stand in for the next input.
    SetTemplatesXmlCacheEnabled(false);
    if (qvfuzz::WritingSeeds()) {
        qvfuzz::WriteSeed(
            QStringLiteral("Templates.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Templates dir=\"Templates\\\">\n"
            "<Browser caption=\"Select Template\"/>\n<Item ID=\"cat1\"><Caption>Category</Caption><Image>Cat.jpg</Image>\n"
            "  <Item><TemplateFile>QZ-0001</TemplateFile><Image>QZ-0001.jpg</Image><Media>Thermal</Media>"
            "<Splits><Split>11,12</Split><Split>21</Split></Splits>"
            "<Thermal><Sensor>Reflective</Sensor><Offset>12,-3</Offset><Darkness>25</Darkness>"
            "<Speed>Fast</Speed><Rotate>Y</Rotate><Delay>6000</Delay><CutPos>110</CutPos><DoublePrint>80</DoublePrint>"
            "<RollBack>N</RollBack></Thermal><Lines><LineType>Solid</LineType><LineSize>300</LineSize></Lines>"
            "<MZoom>150</MZoom><GZoom>400</GZoom><Remarks>r</Remarks><ListOrder>Y</ListOrder>"
            "<FineTune><TM>1</TM><LM>2</LM><VS>3</VS><HS>4</HS><MaxV>9</MaxV><Layout>gftAcross</Layout></FineTune>"
            "<PreviousNames><Alias>OLD-1</Alias><Alias>OLD-2</Alias></PreviousNames></Item>\n</Item>\n</Templates>\n");
        // The byte E9 is an accented e in ISO-8859-1 but not valid UTF-8 before a quote, so this
        // seed reads properly only if the declared encoding is followed. It also puts MZoom inside
        // Zoom, where the first seed has it directly under the item.
        qvfuzz::WriteSeed(QStringLiteral("latin1.xml"),
                          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Templates dir=\"T\\\"><Browser caption=\"Caf\xE9\"/>"
                          "<Item ID=\"a\"><Caption>A</Caption><Item><TemplateFile>x</TemplateFile><Zoom><MZoom>90</MZoom>"
                          "</Zoom></Item></Item></Templates>");
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const TXMLTemplatesType root = ParseTemplatesXML(qvfuzz::Input(data, size), QStringLiteral("Templates.xml"));
        (void)root.Dir();
        (void)root.Browser().Caption();
        apply(root.Items(), 0);
    } catch (const ETemplateCatalogueError&) {
    }
    return 0;
}
