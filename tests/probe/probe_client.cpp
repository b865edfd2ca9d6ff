/*
 * Drives the probe by writing a request into its block and running the machine until the next host
 * call, which shows the request was served. Construction runs to the first such stop, so the block
 * is ready for Post. Results stay in the block until the next Post.
 */
#include "tests/probe/probe_client.h"

#include <cstddef>
#include <stdexcept>

namespace {

std::string ElfBeside(const std::string& com_path) {
    // Drops the last four characters unchecked: "out/PROBE.COM" gives "out/PROBE.elf".
    std::string base = com_path.substr(0, com_path.size() - 4);
    return base + ".elf";
}

}  // namespace

ProbeClient::ProbeClient(testpc::Machine& machine, const std::string& com_path)
    : machine_(machine), symbols_(testpc::Symbols::load(ElfBeside(com_path))) {
    machine_.load_com(com_path);
    block_ = Address("ProbeRequest");
    Resume();
}

uint32_t ProbeClient::Address(const std::string& symbol) const { return machine_.program(symbols_.offset(symbol)); }

void ProbeClient::Resume() {
    testpc::RunResult r = machine_.run();
    // An unknown operation makes the probe exit, so it ends here too.
    if (r.reason != testpc::StopReason::HostCall) {
        throw std::runtime_error(std::string("probe stopped: ") + testpc::to_string(r.reason) + " " + r.detail);
    }
}

std::array<uint32_t, 4> ProbeClient::Call(uint16_t op, std::initializer_list<uint32_t> args) {
    Post(op, args);
    return Finish();
}

void ProbeClient::Post(uint16_t op, std::initializer_list<uint32_t> args) {
    // Zeroed so omitted arguments read as 0 and old results are cleared; at most six arguments
    // fit.
    ProbeBlock b{};
    b.op = op;
    size_t i = 0;
    for (uint32_t a : args) b.arg[i++] = a;
    // Leave the text argument as the previous call left it.
    machine_.write_bytes(block_, &b, offsetof(ProbeBlock, text));
}

std::array<uint32_t, 4> ProbeClient::Finish() {
    Resume();
    return Results();
}

std::array<uint32_t, 4> ProbeClient::Results() const {
    std::array<uint32_t, 4> out{};
    for (size_t k = 0; k < out.size(); ++k) {
        // Results start 28 bytes in, so result 2 is at block_ + 36.
        out[k] = machine_.read32(block_ + offsetof(ProbeBlock, result) + 4 * k);
    }
    return out;
}

std::array<uint32_t, 4> ProbeClient::CallText(uint16_t op, const std::string& text,
                                              std::initializer_list<uint32_t> args) {
    // The length must fit one byte.
    if (text.size() > 255) throw std::invalid_argument("text longer than 255");
    ShortText t{};
    t.length = static_cast<uint8_t>(text.size());
    for (size_t k = 0; k < text.size(); ++k) t.chars[k] = text[k];
    // Must precede Call, which runs the probe.
    machine_.write_bytes(block_ + offsetof(ProbeBlock, text), &t, sizeof t);
    return Call(op, args);
}
