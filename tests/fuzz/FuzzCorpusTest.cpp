// Every fuzz harness run once over each input of its corpus: the seeds kept
// under tests/fuzz/corpus/<target>/ and the large hostile ones generated
// here. A fault the fuzzers found and that was mended stays mended.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// One harness. The name selects the corpus folder and the generated seeds and also labels the
// test, so it has to match all three uses.
struct Target
{
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

// A listed name abc becomes Target{"abc", &quorviaFuzz_abc}, with the trailing comma that
// separates array elements.
#define QUORVIA_FUZZ_ENTRY(name) Target{#name, &quorviaFuzz_##name},
const Target kTargets[] = {QUORVIA_FUZZ_TARGETS(QUORVIA_FUZZ_ENTRY)};
#undef QUORVIA_FUZZ_ENTRY

// Found by GoogleTest through argument-dependent lookup, so it must stay in the same namespace as
// Target.
void PrintTo(const Target& target, std::ostream* out)
{
    *out << target.name;
}

class FuzzCorpus : public ::testing::TestWithParam<Target>
{
};

// Kept files come first, then generated seeds, then the two tiny inputs. A missing corpus folder
// only sets ec and adds no files.
std::vector<std::pair<std::string, std::string>> inputsOf(const std::string& target)
{
    std::vector<std::pair<std::string, std::string>> inputs;
    const std::filesystem::path folder = std::filesystem::path(QUORVIA_FUZZ_CORPUS_DIR) / target;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    // Directory iteration has no fixed order; sorting makes each run take the files in the same
    // sequence.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        inputs.emplace_back(f.filename().string(),
                            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    for (auto& seed : quorvia_fuzz::generatedSeeds(target))
        inputs.push_back(std::move(seed));
    // Nothing at all, and one byte.
    inputs.emplace_back("(empty)", std::string());
    inputs.emplace_back("(one byte)", std::string(1, '<'));
    return inputs;
}

} // namespace

TEST_P(FuzzCorpus, EveryInputRunsClean)
{
    const Target target = GetParam();
    for (const auto& [name, bytes] : inputsOf(target.name)) {
        SCOPED_TRACE(std::string(target.name) + "/" + name);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        // The time is checked after the harness returns, so a slow input fails the test but a hang
        // is not interrupted.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 10.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });
