#pragma once
// A job with something of every record kind (template with pre-print and
// user templates, a counter with a symbol wheel and GS1 data, every field
// kind, a label brick, a picture): the good file the document fuzzers damage.
#include <QString>

class TJobSet;

// Fills the (empty, current) job; the picture file is written into dir.
void FillSampleJob(TJobSet& j, const QString& dir);
