// The tables and views of a pptb database (docs/database.md), as the SQL
// that push --init runs.
#pragma once

#include <string>

// The statements that make the tables and views of push_schema_version,
// and note the version in pptb_schema; run in one transaction.
std::string push_schema_sql();
