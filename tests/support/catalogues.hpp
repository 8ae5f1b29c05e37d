#pragma once
// The catalogues the build made from po/, for the tests that hold a translated text to its English.

#include "core/translations.hpp"

namespace ri3::test {

// build/locale/ko/LC_MESSAGES/ri3plus.mo; a test fails when it cannot be read.
Catalogue KoreanCatalogue();

}  // namespace ri3::test
