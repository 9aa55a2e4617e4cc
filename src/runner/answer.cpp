/*
 * Turns one request into the bytes of its outcome file and a line for the log. A request that
 * could not be read or parsed becomes a refusal; any other is run in this process, with its output
 * and error text caught in strings. Both ways fill the same run_outcome, from which answer_request
 * builds the answer.
 */
#include "runner/answer.h"

#include <exception>
#include <vector>

#include "ansi/text.h"
#include "console/console.h"
#include "console/standard_output.h"
#include "run/driver.h"
#include "runner/request_name.h"
#include "runner/request_text.h"

namespace quendrix::runner {

namespace {

constexpr std::string_view own_prefix = "quendrix: ";

struct run_outcome {
  int code = 0;
  std::string out;
  std::string said;     // the outcome's last line, after "quendrix: "
  std::string summary;  // the log's
};

// Its one line of standard output already says why.
run_outcome refused(const std::string& why) {
  return run_outcome{refused_request, "Bad request: " + why + "\r\n", "", "bad request: " + why};
}

run_outcome do_run(const platform::directory& here, const std::vector<std::string>& args,
                   const platform::environment& env) {
  run_outcome done;
  // Declared outside the try, so the handler can add its line to what the run already said.
  std::string err;
  try {
    console::console nowhere;
    console::standard_output out(done.out);
    console::diagnostics diagnostics(out, err);
    const platform::result<platform::directory> board(here);
    done.code = run::quendrix(args, run::run_io{nowhere, out, diagnostics, env, board});
  } catch (const std::exception& e) {
    // A run that cannot go on (out of memory) ends this request, not the runner.
    err += std::string(own_prefix) + "the run failed: " + e.what() + "\n";
    // A run that threw has returned no code, and the 0 still standing here would tell the batch
    // file that it was done.
    if (done.code == 0) done.code = 1;
  }
  done.said = said_in_one_line(err);
  done.summary = run_summary(err, done.code);
  return done;
}

}  // namespace

std::string outcome_text(int code, std::string_view out, std::string_view said) {
  // Code 1, output "Done" and said "no file" give "1", "Done" and "quendrix: no file", each ending
  // with CR LF.
  std::string text = std::to_string(code) + "\r\n" + std::string(out);
  // DOS's TYPE would run the next line onto the message.
  if (!out.empty() && out.back() != '\n') text += "\r\n";
  if (!said.empty()) text += std::string(own_prefix) + ansi::printable(said) + "\r\n";
  return text;
}

std::string said_in_one_line(std::string_view err) {
  std::string joined;
  while (!err.empty()) {
    const auto end = err.find('\n');
    std::string_view line = err.substr(0, end);
    // A last line without a line end must empty `err` here: npos + 1 wraps to 0 and would take the
    // same line for ever.
    err = end == std::string_view::npos ? std::string_view() : err.substr(end + 1);
    // Taken off before the test for emptiness, so a line holding only the prefix is dropped too:
    // "quendrix: a\n\nquendrix: b\n" gives "a; b".
    if (line.substr(0, own_prefix.size()) == own_prefix) line.remove_prefix(own_prefix.size());
    if (line.empty()) continue;
    if (!joined.empty()) joined += "; ";
    joined += line;
  }
  return joined;
}

std::string run_summary(std::string_view err, int code) {
  std::string joined = said_in_one_line(err);
  return joined.empty() ? "exit " + std::to_string(code) : joined;
}

answer answer_request(const platform::directory& here, const whole_request& request, const platform::environment& env) {
  run_outcome done;
  if (!request.text) {
    done = refused(request.text.error().reason);
  } else {
    const request_text parsed = parse_request(*request.text);
    // An empty refusal is the sign that the arguments can be used.
    done = parsed.refusal.empty() ? do_run(here, parsed.args, env) : refused(parsed.refusal);
  }
  return answer{outcome_text(done.code, done.out, done.said), shown_name(request.name) + ": " + done.summary};
}

}  // namespace quendrix::runner
