// quillmere-devsim: network devices that answer the discovery protocol, for
// tests, demonstrations and practice. Prints "ready" once it listens, then one
// line per request it receives.

#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

#include <CLI/CLI.hpp>

#include "platform/ipv4.h"
#include "platform/out_of_memory.h"
#include "platform/output_check.h"
#include "quillmere_version.h"
#include "tools/devsim/device_config.h"
#include "tools/devsim/simulator.h"
#include "tools/devsim/stop_request.h"

namespace {

using namespace quillmere;

// Exit statuses: bad arguments or a bad device file, before anything listens;
// a simulator that cannot listen; its lines that could not be written; no
// more memory.
constexpr int ExitBadInput = 2;
constexpr int ExitCannotListen = 1;
constexpr int ExitOutputLost = 3;
constexpr int ExitOutOfMemory = 4;
constexpr char ProgramName[] = "quillmere-devsim";

int fail(const std::string& message, int status = ExitBadInput)
{
    std::cerr << ProgramName << ": " << message << '\n';
    return status;
}

// As large as the command line's plans may be: far more devices than a test needs.
constexpr std::size_t MaxConfigSize = 4 << 20;

// Reads at most MaxConfigSize bytes, so that a device such as /dev/zero
// cannot fill the memory.
bool readFile(const std::string& path, std::string& contents, std::string& problem)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem = "cannot read " + path;
        return false;
    }
    contents.resize(MaxConfigSize + 1);
    file.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (file.bad()) {
        problem = "cannot read " + path;
        return false;
    }
    contents.resize(static_cast<std::size_t>(file.gcount()));
    if (contents.size() > MaxConfigSize) {
        problem = path + " is larger than " + std::to_string(MaxConfigSize >> 20) + " MiB; a device file is not";
        return false;
    }
    return true;
}

} // namespace

int run(int argc, char** argv)
{
    CLI::App app{"Simulates network devices that answer discovery and configuration requests.", ProgramName};
    app.set_version_flag("--version", std::string(ProgramName) + " " + ProgramVersion);
    std::string configPath;
    int deviceCount = 0;
    std::string firstAddress = "127.0.5.10";
    bool noHttp = false;
    bool hex = false;
    devsim::SimulatorOptions options; // its defaults are the options' defaults
    auto* config =
        app.add_option("--config", configPath, "JSON file with an array of devices")->check(CLI::ExistingFile);
    auto* generated =
        app.add_option("--devices", deviceCount, "Generate this many devices (one when no --config is given)")
            ->check(CLI::Range(0, devsim::MostGeneratedDevices));
    app.add_option("--first-address", firstAddress, "Address of the first generated device")->capture_default_str();
    app.add_flag("--no-http", noHttp, "Serve no web pages");
    app.add_option("--http-port", options.httpPort, "TCP port of the web pages")
        ->check(CLI::Range(1, 65535))
        ->capture_default_str();
    app.add_option("--reboot-silence-ms", options.rebootSilenceMs, "How long a device is silent after a reboot")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--interface", options.multicastInterface, "Link on which to hear the discovery group")
        ->capture_default_str();
    app.add_flag("--hex", hex, "Follow each request's line with its bytes in hexadecimal");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& failure) {
        // --help and --version end here too, with status 0.
        return app.exit(failure) == 0 ? 0 : ExitBadInput;
    }

    std::vector<devsim::SimDevice> devices;
    std::string error;
    if (*config) {
        std::string text;
        if (!readFile(configPath, text, error))
            return fail(error);
        auto loaded = devsim::devicesFromJson(text, error);
        if (!loaded)
            return fail(configPath + ": " + error);
        devices = std::move(*loaded);
    }
    if (*generated || !*config) {
        const auto first = platform::networkOrderFromDottedQuad(firstAddress);
        if (!first)
            return fail("--first-address is not a dotted quad: " + firstAddress);
        auto made = devsim::generatedDevices(*generated ? deviceCount : 1, *first, error);
        if (!made)
            return fail(error);
        devices.insert(devices.end(), made->begin(), made->end());
    }

    devsim::StopRequest stopRequest;

    std::mutex output;
    options.http = !noHttp;
    options.logBytes = hex;
    options.logSink = [&output](const std::string& line) {
        std::lock_guard lock(output);
        std::cout << line << std::endl;
    };
    devsim::Simulator simulator(std::move(devices), std::move(options));
    {
        // No request line may come before "ready".
        std::lock_guard lock(output);
        if (!simulator.start())
            return fail(simulator.error(), ExitCannotListen);
        std::cout << "ready" << std::endl;
    }

    stopRequest.wait();
    simulator.stop();
    return 0;
}

int main(int argc, char** argv)
{
    platform::checkOutputAtExit(ProgramName, ExitOutputLost);
    platform::endOnOutOfMemory(ProgramName, ExitOutOfMemory);
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        // What the system refused: a thread (std::system_error), a lock.
        return fail(std::string("cannot run the simulator: ") + failure.what(), ExitCannotListen);
    }
}
