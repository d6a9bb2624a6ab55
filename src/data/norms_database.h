// The stored visits of a pptb database (docs/database.md) as norms takes
// its sample from them: per site, its records (pptb_record's bytes, as the
// site's people.dat holds them) in the order of the site's register, with
// their visit ids.
#pragma once

#include <string>
#include <vector>

#include "data/norm_sample.h"

struct database_read {
    std::vector<site_visits> sites;  // by site name, bytewise
    std::string database;            // its name and host, as the set's description names it
};

// The visits of every site of the database CONNINFO (of `site` alone
// when not empty), read in one snapshot. 0 read; 2 no site of that name;
// 3 the database failed (no connection, tables of another version, a
// statement refused, a stored record not of 206 bytes): `problem` says
// why on one line.
int read_database_visits(const std::string& conninfo, const std::string& site, database_read& read,
                         std::string& problem);
