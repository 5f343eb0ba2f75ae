/*
 * Fills one table of libcups function pointers on the first request and hands the same table to
 * later callers. LoadCupsApi passes bindCups to OpenSystemLibrary as the step that fills the
 * table, then reports either the table or the stored error.
 */
#include "platform/spooler/CupsApi.h"

#include "platform/dynlib/SystemLibrary.h"

namespace plat {

namespace {

// Ties each pointer to an exported symbol by its name. The pointer types come from the CUPS
// headers, so a field added to CupsApi also needs a line here with the exact symbol name.
void bindCups(SystemLibrary& lib, CupsApi& a)
{
    lib.bind(a.cupsLastErrorString, "cupsLastErrorString");
    lib.bind(a.cupsServer, "cupsServer");
    lib.bind(a.ippPort, "ippPort");
    lib.bind(a.httpAssembleURIf, "httpAssembleURIf");
    lib.bind(a.httpConnect2, "httpConnect2");
    lib.bind(a.httpClose, "httpClose");
    lib.bind(a.ippNewRequest, "ippNewRequest");
    lib.bind(a.ippAddString, "ippAddString");
    lib.bind(a.ippAddStrings, "ippAddStrings");
    lib.bind(a.ippDelete, "ippDelete");
    lib.bind(a.ippGetStatusCode, "ippGetStatusCode");
    lib.bind(a.ippFindAttribute, "ippFindAttribute");
    lib.bind(a.ippFirstAttribute, "ippFirstAttribute");
    lib.bind(a.ippNextAttribute, "ippNextAttribute");
    lib.bind(a.ippGetName, "ippGetName");
    lib.bind(a.ippGetCount, "ippGetCount");
    lib.bind(a.ippGetInteger, "ippGetInteger");
    lib.bind(a.ippGetString, "ippGetString");
    lib.bind(a.cupsDoRequest, "cupsDoRequest");
    lib.bind(a.cupsCreateJob, "cupsCreateJob");
    lib.bind(a.cupsStartDocument, "cupsStartDocument");
    lib.bind(a.cupsWriteRequestData, "cupsWriteRequestData");
    lib.bind(a.cupsFinishDocument, "cupsFinishDocument");
    lib.bind(a.cupsCancelJob2, "cupsCancelJob2");
    lib.bind(a.cupsGetJobs2, "cupsGetJobs2");
    lib.bind(a.cupsFreeJobs, "cupsFreeJobs");
    lib.bind(a.cupsGetDevices, "cupsGetDevices");
}

} // namespace

const CupsApi* LoadCupsApi(QString* error)
{
    // The soname of the ABI the headers describe.
    static const LoadedLibrary<CupsApi> loaded = OpenSystemLibrary<CupsApi>("libcups.so.2", bindCups);
    // The static above is initialised once, even with several threads arriving together, so a
    // failed load is remembered and reported again rather than retried.
    if (!loaded.error.isEmpty()) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

} // namespace plat
