#include "EspeakPhonemizer.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace lipsync {

namespace {

std::mutex& EngineLock() {
  static std::mutex lock;
  return lock;
}

// Called with the lock held. The engine is started once and kept for the process.
bool StartEngine() {
  static int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0x8000);
  return rate > 0;
}

// Language codes of a voice entry: a priority byte, then the code, repeated, ending in a zero.
std::string FirstLanguage(const espeak_VOICE* voice) {
  if (voice->languages == nullptr || voice->languages[0] == 0) return {};
  return std::string(voice->languages + 1);
}

bool UsableVoice(const espeak_VOICE* voice) {
  // MBROLA voices need data that is not installed; variants are not languages.
  const char* id = voice->identifier == nullptr ? "" : voice->identifier;
  return std::strncmp(id, "mb/", 3) != 0 && std::strncmp(id, "!v", 2) != 0;
}

// The voice whose list names `language` at the best (lowest) priority: "fr" finds fr-fr.
const espeak_VOICE* FindVoice(const std::string& language) {
  const espeak_VOICE** voices = espeak_ListVoices(nullptr);
  const espeak_VOICE* best = nullptr;
  int bestPriority = 1000;
  for (int i = 0; voices != nullptr && voices[i] != nullptr; ++i) {
    if (!UsableVoice(voices[i]) || voices[i]->languages == nullptr) continue;
    for (const char* p = voices[i]->languages; *p != 0; p += std::strlen(p + 1) + 2) {
      // The voice's own first language always wins over another's alias.
      const int priority = p == voices[i]->languages ? 0 : static_cast<unsigned char>(*p);
      if (language == p + 1 && priority < bestPriority) {
        best = voices[i];
        bestPriority = priority;
      }
    }
  }
  return best;
}

// Loading a voice costs milliseconds: it is kept while the language stays the same.
bool SelectVoice(const std::string& language) {
  static std::string current;
  if (language == current) return true;
  const espeak_VOICE* voice = FindVoice(language);
  if (voice == nullptr || espeak_SetVoiceByName(voice->name) != EE_OK) return false;
  current = language;
  return true;
}

}  // namespace

IpaWord SplitIpaWord(const std::string& phones) {
  IpaWord out;
  // An empty phone after the last one ("ɡ_ˈa_ɾ_t_ə_n__"): the phrasing pauses after the word.
  const bool pauseAfter = phones.size() > 2 && phones.compare(phones.size() - 2, 2, "__") == 0;
  std::string phone;
  const auto flush = [&] {
    if (!phone.empty()) out.push_back(phone);
    phone.clear();
  };
  for (std::size_t i = 0; i < phones.size();) {
    if (phones[i] == '_') {
      flush();
      ++i;
      continue;
    }
    // Primary and secondary stress (U+02C8, U+02CC) stay in front of the phone they stress.
    if (phones.compare(i, 2, "\xCB\x88") == 0 || phones.compare(i, 2, "\xCB\x8C") == 0) {
      if (phone.empty()) phone = phones.substr(i, 2);
      i += 2;
      continue;
    }
    // A word of another language is framed by the names of the languages switched to and back,
    // "(en)w_ˈɪ_s_k_i_(fr)": no phones.
    if (phones[i] == '(') {
      const std::size_t close = phones.find(')', i);
      if (close != std::string::npos) {
        flush();
        i = close + 1;
        continue;
      }
    }
    // The syllable break mark and the like are not phones.
    if (phones[i] == '-' || phones[i] == '\'' || phones[i] == ',') {
      ++i;
      continue;
    }
    phone += phones[i];
    ++i;
  }
  flush();
  if (pauseAfter && !out.empty()) out.push_back(kIpaPause);
  return out;
}

bool PhonemizeIpa(const std::string& voice, const std::string& text,
                  std::vector<IpaClause>& clauses) {
  const std::lock_guard<std::mutex> hold(EngineLock());
  if (!StartEngine() || !SelectVoice(voice)) return false;
  const void* cursor = text.c_str();
  while (cursor != nullptr) {
    const char* phones =
        espeak_TextToPhonemes(&cursor, espeakCHARS_UTF8, espeakPHONEMES_IPA | ('_' << 8));
    if (phones == nullptr) break;
    IpaClause clause;
    const std::string all(phones);
    std::size_t start = 0;
    while (start <= all.size()) {
      std::size_t end = all.find(' ', start);
      if (end == std::string::npos) end = all.size();
      IpaWord word = SplitIpaWord(all.substr(start, end - start));
      if (!word.empty()) clause.push_back(std::move(word));
      start = end + 1;
    }
    if (!clause.empty()) clauses.push_back(std::move(clause));
  }
  return true;
}

bool EspeakKnowsLanguage(const std::string& language) {
  const std::lock_guard<std::mutex> hold(EngineLock());
  return StartEngine() && FindVoice(language) != nullptr;
}

std::vector<std::pair<std::string, std::string>> EspeakLanguages() {
  const std::lock_guard<std::mutex> hold(EngineLock());
  std::vector<std::pair<std::string, std::string>> out;
  if (!StartEngine()) return out;
  const espeak_VOICE** voices = espeak_ListVoices(nullptr);
  for (int i = 0; voices != nullptr && voices[i] != nullptr; ++i) {
    if (!UsableVoice(voices[i])) continue;
    const std::string code = FirstLanguage(voices[i]);
    if (code.empty()) continue;
    std::string name = voices[i]->name == nullptr ? code : voices[i]->name;
    std::replace(name.begin(), name.end(), '_', ' ');
    const bool known =
        std::any_of(out.begin(), out.end(), [&](const auto& entry) { return entry.first == code; });
    if (!known) out.emplace_back(code, name);
  }
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

}  // namespace lipsync
