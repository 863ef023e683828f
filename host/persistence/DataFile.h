// The data file, Data/KivoStack.dat beside the filter: the last applied Stack,
// its name and the memory-warning option, carried into the next run of the
// same host process.
//
// Its record is read through stacktext::readDataRecord; a file written under
// another host window is ignored.
#pragma once

#include <istream>
#include <string>

#include "state/FilterGlobals.h"

namespace kivo::filter {

std::string dataFilePath();

// At start: may restore memoryWarnings, stackCount, stackName and the Stack text.
void readDataFile(FilterGlobals& globals);
// The same from the file's content, opened by the caller.
void readDataFile(FilterGlobals& globals, std::istream& file);

// At finish, after the Stack text has been saved.
void writeDataFile(const FilterGlobals& globals);
// The content writeDataFile writes; throws when it cannot be built whole.
std::string dataFileText(const FilterGlobals& globals);

}  // namespace kivo::filter
