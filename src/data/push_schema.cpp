/*
 * Builds one SQL script that creates the version table, the four visit tables with their site
 * table, and two views that join them back into flat rows. The station columns are not written out
 * but taken from station_column_names, the list that push_visit_columns uses too, so table and
 * COPY lines agree on them. The other column names stand here and in push_rows.cpp, and a change
 * to one needs the same change in the other.
 */
#include "data/push_schema.h"

#include "data/push_rows.h"
#include "data/visit_list.h"

namespace {

// Needed for names such as group, a reserved word in SQL. A double quote inside the name is not
// escaped, so the name must not hold one.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

std::string push_schema_sql() {
    std::string station_columns, station_select;
    for (const std::string& c : station_column_names()) {
        // Each piece ends in a comma, which fits only because content_hash follows it in the
        // table.
        station_columns += "    " + quoted(c) + " text,\n";
        // Here the comma leads, as the piece follows v.visit_id in the select list.
        station_select += ", v." + quoted(c);
    }
    // Tables come after those they reference. The same references order the inserts: the site
    // before its visits, a visit before its record, results and trials. content_hash is NOT NULL,
    // so a visit row that finish_push_visit has not completed is turned down. A trial is keyed by
    // its byte offset in the log, which keeps two rows with equal cells apart and gives
    // pptb_trials its order. test_order is stored so that pptb_visits can list the tests in the
    // tool's order, not by name. The views turn dates and times back into text with to_char, so
    // their form does not hang on the session's settings.
    return "CREATE TABLE pptb_schema (version integer NOT NULL);\n"
           "INSERT INTO pptb_schema VALUES (" +
           std::to_string(push_schema_version) +
           ");\n"
           "CREATE TABLE pptb_site (\n"
           "    site text PRIMARY KEY,\n"
           "    first_push timestamptz NOT NULL DEFAULT now()\n"
           ");\n"
           "CREATE TABLE pptb_visit (\n"
           "    visit_key text PRIMARY KEY,\n"
           "    visit_id text,\n"
           "    site text NOT NULL REFERENCES pptb_site,\n"
           "    record integer NOT NULL,\n"
           "    visit_no integer NOT NULL,\n"
           "    name text,\n"
           "    \"group\" text,\n"
           "    age integer NOT NULL,\n"
           "    gender text,\n"
           "    date date NOT NULL,\n" +
           station_columns +
           "    content_hash text NOT NULL,\n"
           "    pushed_at timestamptz NOT NULL DEFAULT now()\n"
           ");\n"
           "CREATE INDEX pptb_visit_site ON pptb_visit (site, record);\n"
           "CREATE TABLE pptb_record (\n"
           "    visit_key text PRIMARY KEY REFERENCES pptb_visit,\n"
           "    bytes bytea NOT NULL\n"
           ");\n"
           "CREATE TABLE pptb_result (\n"
           "    visit_key text NOT NULL REFERENCES pptb_visit,\n"
           "    test text NOT NULL,\n"
           "    test_order smallint NOT NULL,\n"
           "    setting smallint NOT NULL,\n"
           "    score integer,\n"
           "    time_s numeric,\n"
           "    left_s numeric,\n"
           "    right_s numeric,\n"
           "    PRIMARY KEY (visit_key, test, setting)\n"
           ");\n"
           "CREATE TABLE pptb_trial (\n"
           "    visit_key text NOT NULL REFERENCES pptb_visit,\n"
           "    log_at bigint NOT NULL,\n"
           "    visit_start timestamp,\n"
           "    name text,\n"
           "    \"group\" text,\n"
           "    age integer,\n"
           "    gender text,\n"
           "    test text,\n"
           "    setting integer,\n"
           "    trial integer,\n"
           "    stimulus text,\n"
           "    stimulus_value text,\n"
           "    response text,\n"
           "    correct text,\n"
           "    count bigint,\n"
           "    unit text,\n"
           "    onset_to_seen_us bigint,\n"
           "    fore_period_ms integer,\n"
           "    version text,\n"
           "    visit_id text,\n"
           "    PRIMARY KEY (visit_key, log_at)\n"
           ");\n"
           // The views: the columns of pptb-data csv and trials, the cells
           // as the tool writes them, and the site after them.
           "CREATE VIEW pptb_visits AS\n"
           "SELECT v.record, v.visit_no, v.name, v.\"group\", v.age, v.gender,\n"
           "       to_char(v.date, 'YYYY-MM-DD') AS date, r.test, r.setting, r.score, r.time_s,\n"
           "       r.left_s, r.right_s, v.visit_id" +
           station_select +
           ", v.site\n"
           "FROM pptb_visit v JOIN pptb_result r USING (visit_key)\n"
           "ORDER BY v.site, v.record, r.test_order, r.setting;\n"
           "CREATE VIEW pptb_trials AS\n"
           "SELECT v.record, v.visit_no,\n"
           "       to_char(t.visit_start, 'YYYY-MM-DD\"T\"HH24:MI:SS') AS visit_start, t.name, t.\"group\",\n"
           "       t.age, t.gender, t.test, t.setting, t.trial, t.stimulus, t.stimulus_value, t.response,\n"
           "       t.correct, t.count, t.unit, t.onset_to_seen_us, t.fore_period_ms, t.version, t.visit_id,\n"
           "       v.site\n"
           "FROM pptb_trial t JOIN pptb_visit v USING (visit_key)\n"
           "ORDER BY v.site, t.log_at;\n";
}
