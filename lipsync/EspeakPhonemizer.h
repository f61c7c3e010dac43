#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lipsync {

// A clause of phonemized text: its words, each a list of IPA phones.
using IpaWord = std::vector<std::string>;
using IpaClause = std::vector<IpaWord>;

// espeak-ng's phonemizer, shared by every call in the process (the engine has global state).
// Returns false when the voice does not exist.
bool PhonemizeIpa(const std::string& voice, const std::string& text,
                  std::vector<IpaClause>& clauses);

// True when some voice speaks `language` ("fr" finds the voice of fr-fr).
bool EspeakKnowsLanguage(const std::string& language);

// espeak-ng's languages: (language code, display name), sorted by display name.
std::vector<std::pair<std::string, std::string>> EspeakLanguages();

// The phone SplitIpaWord ends a word with where espeak-ng's phrasing pauses after it.
inline constexpr const char* kIpaPause = "_";

// Splits one espeak-ng phone string "h_ə_l_ˈoʊ" into phones; a stress mark stays in front of
// the phone it stresses ("ˈoʊ"), and the short pauses it writes as empty phones are left out
// but for one after the word's last phone ("n__"), which ends the word as `kIpaPause`,
// as are the language names framing a word of another language ("(en)w_ˈɪ_s_k_i_(fr)").
IpaWord SplitIpaWord(const std::string& phones);

}  // namespace lipsync
