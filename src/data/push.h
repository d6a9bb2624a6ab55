// pptb-data push [--init] LAB CONNINFO: the stored visits of a lab that a
// PostgreSQL database does not have yet sent to it, whole visits in each
// transaction, each visit once (docs/database.md). 0 done, 1 visits refused
// (another content under the same key, or a cell not of its column's
// type; the others are sent), 2 bad arguments or a lab that cannot be read,
// 3 the database: no connection, tables of another version, a statement
// that failed or a connection lost (the visits sent before stay).
#pragma once

#include <ostream>
#include <string>
#include <vector>

int push_lab(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
