#include "tests/VazadarPlatform/CryptoVectorFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "VazadarPlatform/Base/Hex.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

}  // namespace

std::string CryptoVector::text(std::string_view name) const {
    auto it = fields_.find(std::string(name));
    if (it == fields_.end()) {
        ADD_FAILURE() << "no field " << name << " in vector " << (fields_.count("case") ? fields_.at("case") : "?");
        return {};
    }
    return it->second;
}

std::string CryptoVector::bytes(std::string_view name) const {
    const std::string hex = text(name);
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(hex.size() % 2, 0u) << name;
    return out;
}

std::vector<CryptoVector> loadCryptoVectors(std::string_view fileName) {
    std::istringstream lines(readFile(vazadar::testing::fixturesDir() / "crypto" / std::string(fileName)));
    std::vector<CryptoVector> vectors;
    std::map<std::string, std::string> fields;
    auto flush = [&] {
        if (!fields.empty()) vectors.emplace_back(std::move(fields));
        fields.clear();
    };
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("#")) continue;
        const auto equals = line.find('=');
        if (trimmed(line).empty() || equals == std::string::npos) {
            flush();
            continue;
        }
        fields[trimmed(std::string_view(line).substr(0, equals))] = trimmed(std::string_view(line).substr(equals + 1));
    }
    flush();
    EXPECT_FALSE(vectors.empty()) << fileName;
    return vectors;
}

std::string hexOf(std::string_view bytes) {
    return lowercaseHex({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

}  // namespace vazadar::testing
