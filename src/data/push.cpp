// pptb-data push: the lab's stored visits into PostgreSQL through libpq.
//
// Visits go in batches, each one transaction: the visit rows are copied
// into a temporary table (COPY), then inserted with ON CONFLICT DO NOTHING
// on the visit's key, so a visit that another push stored in the meantime
// is left as it is, and the rows of those inserted are copied after them; a visit whose key the database holds with another content is
// named and never overwritten. A push cut off at any moment leaves whole
// batches only, and the next one sends what is missing. The database's
// keys and hashes of the site are read first, so a push that finds nothing
// new sends nothing.
#include "data/push.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "data/csv_stream.h"
#include "data/lab_files.h"
#include "data/pg_link.h"
#include "data/push_rows.h"
#include "data/push_schema.h"
#include "data/register_values.h"
#include "data/trials_join.h"
#include "data/visit_list.h"
#include "lab/lab_name.h"
#include "lab/register_records.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"

namespace {

// At most this many visits, or about this many trial rows, per transaction.
constexpr size_t batch_visits = 200;
constexpr int batch_trials = 20000;

// COPY of `lines` into `table`'s `columns`.
bool copy_in(PGconn* conn, const char* table, const std::vector<std::string>& columns, const std::string& lines,
             std::string& problem) {
    std::string sql = std::string("COPY ") + table + " (";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", \"" : "\"") + columns[i] + "\"";
    sql += ") FROM STDIN";
    db_result res(PQexec(conn, sql.c_str()), PQclear);
    if (!res || PQresultStatus(res.get()) != PGRES_COPY_IN) {
        problem = pg_failure_text(conn, res.get());
        return false;
    }
    bool sent = lines.empty() || PQputCopyData(conn, lines.data(), int(lines.size())) == 1;
    sent = PQputCopyEnd(conn, sent ? nullptr : "the rows could not be sent") == 1 && sent;
    bool ok = sent;
    for (;;) {
        res.reset(PQgetResult(conn));
        if (!res) break;
        if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) {
            if (ok) problem = pg_failure_text(conn, res.get());
            ok = false;
        }
    }
    if (!ok && problem.empty()) problem = pg_failure_text(conn, nullptr);
    return ok;
}

// The tables: made when `init` and missing, then their version checked.
bool ready_schema(PGconn* conn, bool init, std::string& problem) {
    db_result res(nullptr, PQclear);
    if (init) {
        // Two stations starting at once: one makes the tables, the other waits.
        if (!pg_command(conn, "BEGIN", problem) ||
            !pg_run(conn, "SELECT pg_advisory_xact_lock(7370727462)", {}, res, problem) ||
            !pg_run(conn, "SELECT to_regclass('pptb_schema') IS NULL", {}, res, problem)) {
            return false;
        }
        if (std::string(PQgetvalue(res.get(), 0, 0)) == "t") {
            res.reset(PQexec(conn, push_schema_sql().c_str()));
            if (!res || PQresultStatus(res.get()) != PGRES_COMMAND_OK) {
                problem = pg_failure_text(conn, res.get());
                return false;
            }
        }
        if (!pg_command(conn, "COMMIT", problem)) return false;
    }
    return check_pptb_tables(conn, problem);
}

// The temporary table a batch's visit rows are copied into, emptied at each commit.
bool make_staging(PGconn* conn, std::string& problem) {
    return pg_command(conn, "CREATE TEMP TABLE pptb_in_visit (LIKE pptb_visit INCLUDING DEFAULTS) ON COMMIT DELETE ROWS",
                   problem);
}

// The batch's visits that the database lacks, inserted; their keys
// returned. A visit that another push is storing at this moment waits for
// that push's commit, and is then left as it is.
const char* const insert_visits =
    "INSERT INTO pptb_visit SELECT * FROM pptb_in_visit ON CONFLICT (visit_key) DO NOTHING RETURNING visit_key";
// The keys of the batch that the database holds with another content.
const char* const conflicts_of_batch =
    "SELECT i.visit_key FROM pptb_in_visit i JOIN pptb_visit v USING (visit_key) "
    "WHERE v.content_hash <> i.content_hash";

struct push_state {
    PGconn* conn = nullptr;
    std::string site;
    std::unordered_map<std::string, std::string> known;  // the site's keys in the database, and their hashes
    long sent = 0, there = 0;
    std::vector<std::string> refusals;
};

std::string visit_name(const std::vector<person_record>& records, const push_visit& v) {
    const person_record& r = records[v.record];
    return "people.dat record " + std::to_string(v.record + 1) + " (" + utf8_text(r.name) + ", " + date_text(r) +
           ")";
}

// One batch in one transaction: the visit rows through a temporary
// table, so that those the database has are left out; then the record,
// results and trials of the visits inserted, copied straight into their
// tables (their visit rows are this transaction's until it commits, so no
// other push writes them).
bool send_batch(push_state& p, const std::vector<person_record>& records, std::vector<push_visit>& batch,
                std::string& problem) {
    std::string visits;
    std::unordered_map<std::string, size_t> of_key;
    for (size_t i = 0; i < batch.size(); ++i) {
        push_visit& v = batch[i];
        if (!v.refused.empty()) {
            p.refusals.push_back(visit_name(records, v) + ": not sent: " + v.refused);
            continue;
        }
        const auto known = p.known.find(v.key);
        if (known != p.known.end()) {
            if (known->second == v.hash) {
                ++p.there;
            } else {
                p.refusals.push_back(visit_name(records, v) + ", visit " + v.key +
                                     ": the database holds it with other content; not sent, nothing overwritten");
            }
            continue;
        }
        of_key.emplace(v.key, i);
        visits += v.visit_row;
    }
    if (of_key.empty()) return true;
    db_result res(nullptr, PQclear);
    if (!pg_command(p.conn, "BEGIN", problem) ||
        !copy_in(p.conn, "pptb_in_visit", push_visit_columns(), visits, problem) ||
        !pg_run(p.conn, insert_visits, {}, res, problem)) {
        return false;
    }
    std::string recs, results, trials;
    const long inserted = PQntuples(res.get());
    for (int row = 0; row < inserted; ++row) {
        const auto found = of_key.find(PQgetvalue(res.get(), row, 0));
        if (found == of_key.end()) continue;
        const push_visit& v = batch[found->second];
        recs += v.record_row;
        results += v.result_rows;
        trials += v.trial_rows;
    }
    if (!copy_in(p.conn, "pptb_record", push_record_columns(), recs, problem) ||
        !copy_in(p.conn, "pptb_result", push_result_columns(), results, problem) ||
        !copy_in(p.conn, "pptb_trial", push_trial_columns(), trials, problem) ||
        !pg_run(p.conn, conflicts_of_batch, {}, res, problem)) {
        return false;
    }
    std::vector<std::string> conflicts;
    for (int row = 0; row < PQntuples(res.get()); ++row) {
        const auto found = of_key.find(PQgetvalue(res.get(), row, 0));
        if (found == of_key.end()) continue;
        conflicts.push_back(visit_name(records, batch[found->second]) + ", visit " + found->first +
                            ": the database holds it with other content; not sent, nothing overwritten");
    }
    if (!pg_command(p.conn, "COMMIT", problem)) return false;
    p.sent += inserted;
    p.there += long(of_key.size()) - inserted - long(conflicts.size());
    p.refusals.insert(p.refusals.end(), conflicts.begin(), conflicts.end());
    return true;
}

// The rows of trials.csv from byte `from` to the row at `to`, each given to
// the batch's visit of its key.
bool read_batch_trials(csv_stream& in, size_t from, size_t to, std::vector<push_visit>& batch,
                       const std::unordered_map<std::string, size_t>& of_key, std::string& problem) {
    if (in.base + in.at != from && !csv_stream_seek(in, from, problem)) return false;
    std::vector<std::string> cells, ignored;
    std::string key;
    for (;;) {
        const size_t at = in.base + in.at;
        if (at > to) return true;
        size_t line = 0;
        const csv_next got = next_csv_row(in, cells, line, problem);
        if (got == csv_next::fault) return false;
        if (got == csv_next::end) return true;
        ignored.clear();
        if (!usable_log_row(cells, line, ignored)) continue;
        log_visit_key(cells, key);
        const auto found = of_key.find(key);
        if (found != of_key.end()) add_push_trial(batch[found->second], cells, at);
    }
}

struct lab_read {
    std::vector<person_record> records;
    visit_list list;
    std::vector<logged_span> spans;
    csv_stream log;
    bool has_log = false;
};

// The lab's register, list of visits and where each visit's trials are.
bool read_lab(const std::string& lab_dir, lab_read& lab, std::ostream& err) {
    std::string bytes, problem;
    const std::string people_path = lab_path(lab_dir, people_file);
    switch (read_lab_file(people_path, bytes, problem)) {
    case read_outcome::missing: break;
    case read_outcome::unreadable: err << "pptb-data: " << people_path << ": cannot be read: " << problem << "\n"; return false;
    case read_outcome::read: {
        size_t left_over = 0;
        lab.records = register_records(bytes, left_over);
        if (left_over != 0) err << "pptb-data: " << people_path << ": a partial last record is left out\n";
        break;
    }
    }
    std::vector<std::string> warnings;
    if (!read_visit_list(lab_dir, lab.records, lab.list, warnings, problem)) {
        err << "pptb-data: " << lab_path(lab_dir, visit_log_file) << ": cannot be read: " << problem << "\n";
        return false;
    }
    for (const std::string& w : warnings) err << "pptb-data: " << lab_path(lab_dir, visit_log_file) << ": " << w << "\n";
    const std::string log_path = lab_path(lab_dir, trial_log_file);
    lab.spans.assign(lab.records.size(), logged_span{});
    switch (csv_stream_of_file(lab.log, log_path, problem)) {
    case read_outcome::missing: return true;
    case read_outcome::unreadable: err << "pptb-data: " << log_path << ": cannot be read: " << problem << "\n"; return false;
    case read_outcome::read: break;
    }
    lab.has_log = true;
    warnings.clear();
    if (!logged_spans(lab.log, lab.records, lab.list, lab.spans, warnings, problem)) {
        err << "pptb-data: " << log_path << ": " << problem << "\n";
        return false;
    }
    for (const std::string& w : warnings) err << "pptb-data: " << log_path << ": " << w << "\n";
    return true;
}

// Every visit of the lab, in batches: those with trials in the order of
// their first row, then the others.
bool push_visits(push_state& p, lab_read& lab, std::string& problem) {
    std::vector<size_t> order(lab.records.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&lab](size_t a, size_t b) {
        const bool la = !lab.spans[a].key.empty(), lb = !lab.spans[b].key.empty();
        if (la != lb) return la;
        return la && lab.spans[a].first_at < lab.spans[b].first_at;
    });
    for (size_t next = 0; next < order.size();) {
        std::vector<push_visit> batch;
        std::unordered_map<std::string, size_t> of_key;
        size_t from = 0, to = 0;
        int trials = 0;
        while (next < order.size() && batch.size() < batch_visits && trials < batch_trials) {
            const size_t k = order[next++];
            const logged_span& span = lab.spans[k];
            if (!span.key.empty()) {
                if (of_key.empty()) from = span.first_at;
                to = std::max(to, span.last_at);
                of_key.emplace(span.key, batch.size());
                trials += 24;  // about; a batch's size need not be exact
            }
            batch.push_back(push_visit_of(lab.records, k, lab.list, p.site));
        }
        if (!of_key.empty() && !read_batch_trials(lab.log, from, to, batch, of_key, problem)) {
            problem = "trials.csv: " + problem;
            return false;
        }
        for (push_visit& v : batch) finish_push_visit(v);
        if (!send_batch(p, lab.records, batch, problem)) return false;
    }
    return true;
}

}  // namespace

int push_lab(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool init = false;
    std::vector<std::string> names;
    for (const std::string& a : args) {
        if (a == "--init") {
            init = true;
        } else if (a.size() > 1 && a[0] == '-') {
            err << "pptb-data: unknown option '" << a << "'\nTry 'pptb-data --help'.\n";
            return 2;
        } else {
            names.push_back(a);
        }
    }
    if (names.size() != 2) {
        err << "pptb-data: push needs the lab directory and the database's connection string (CONNINFO)\n"
               "Try 'pptb-data --help'.\n";
        return 2;
    }
    const std::string& lab_dir = names[0];
    const std::string& conninfo = names[1];
    const std::string bad = conninfo_problem(conninfo);
    if (!bad.empty()) {
        err << "pptb-data: " << bad << "\n";
        return 2;
    }
    push_state p;
    p.site = lab_name(lab_dir.empty() ? "." : lab_dir);
    if (p.site.empty()) {
        err << "pptb-data: " << lab_path(lab_dir, lab_name_file)
            << ": the lab has no name; write the site's name into it, the first line (docs/database.md)\n";
        return 2;
    }
    lab_read lab;
    if (!read_lab(lab_dir, lab, err)) {
        if (lab.has_log) csv_stream_close(lab.log);
        return 2;
    }
    const db_connection conn = pg_connect(conninfo, "pptb-data push");
    std::string problem;
    auto stopped = [&](const std::string& why) {
        if (lab.has_log) csv_stream_close(lab.log);
        for (const std::string& r : p.refusals) err << "pptb-data: " << r << "\n";
        err << "pptb-data: push stopped: " << why;
        if (p.sent > 0) err << "; the " << p.sent << " visits sent before stay, push again to send the rest";
        err << "\n";
        return 3;
    };
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        return stopped(connect_failure_text(conn.get()));
    }
    p.conn = conn.get();
    db_result res(nullptr, PQclear);
    if (!ready_schema(p.conn, init, problem) || !make_staging(p.conn, problem) ||
        !pg_run(p.conn, "INSERT INTO pptb_site (site) VALUES ($1) ON CONFLICT DO NOTHING", {p.site}, res, problem,
             PGRES_COMMAND_OK) ||
        !pg_run(p.conn, "SELECT visit_key, content_hash FROM pptb_visit WHERE site = $1", {p.site}, res, problem)) {
        return stopped(problem);
    }
    for (int row = 0; row < PQntuples(res.get()); ++row) {
        p.known.emplace(PQgetvalue(res.get(), row, 0), PQgetvalue(res.get(), row, 1));
    }
    res.reset();
    if (!push_visits(p, lab, problem)) return stopped(problem);
    if (lab.has_log) csv_stream_close(lab.log);
    for (const std::string& r : p.refusals) err << "pptb-data: " << r << "\n";
    out << p.site << ": " << p.sent << " visits sent, " << p.there << " in the database already";
    if (!p.refusals.empty()) out << ", " << p.refusals.size() << " refused";
    out << "\n";
    return p.refusals.empty() ? 0 : 1;
}
