// The host tools' one way with a command line (testpc, stars-session,
// bench-figures): --help prints the tool's usage text on stdout, and a bad
// command line is one line on stderr that names the fault, exit code 2.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

namespace testpc {

inline int BadUsage(const char* tool, const std::string& why) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", tool, why.c_str(), tool);
    return 2;
}

// Parses into app's options: -1 when the tool goes on, else its exit code.
// Options the tool does not know are named by us, so app takes them as
// extras; what else is left over is the tool's to judge (app.remaining()).
inline int ParseCommandLine(CLI::App& app, int argc, char** argv, const char* tool, const char* usage) {
    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(usage, stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        return BadUsage(tool, e.what());
    }
    for (const std::string& a : app.remaining(true))
        if (a.size() > 1 && a[0] == '-') return BadUsage(tool, "unknown option " + a);
    return -1;
}

}  // namespace testpc
