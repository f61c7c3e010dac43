#pragma once

#include <string>
#include <vector>

// One recording of the evaluation: who speaks what, how, and in which room.
struct EvalClip {
  std::string voice;      // espeak-ng voice, variant after '+'
  int rate;               // words per minute
  int pitch;              // 0 to 100
  std::string condition;  // clean, noise, reverb, noise+reverb, long-reverb, noise+long-reverb
  std::string text;
  std::string spoken = {};  // when not empty, what the voice says instead: the text read on
};

// "ci" (a few seconds), "tune" (the sentences and voices the settings were chosen on),
// "closures-tune", "reverb-tune", "run-on-tune" and "long-tune" (tuning too: lip closures
// after pauses, before pauses and in clusters; high voices in reverberant rooms; punctuation
// not paused at; 50 s in reverberant rooms), "reverb-lips-tune" (tuning: lips shut between
// vowels, and the closures' sentences, in high voices and rooms), "room-drift-tune" (tuning:
// lips shut between vowels in longer echoes, quick and slow, high and low voices),
// "room-pace-tune" (tuning: quick readers of every accent but the held-out one in echoing
// rooms, where stretches of the path drift), "pron-vary-tune" (tuning: speakers who say words
// otherwise than the dictionary, as running speech does, in rooms of every kind),
// "closure-causes-tune" (tuning: a nasal beside a stop of the same lips, "a" and "the" before a
// closure, closures after long vowels, in long echoes), "room-kinds-tune" (tuning: the closures
// in rooms of other kinds: furnished, far microphone, small, slow), "languages-rooms-tune" (the
// languages' tuning sentences in more rooms and voices), "languages-clean-tune" (the same
// sentences, clean, in voices of their own), "test" (held out: other sentences, other voices),
// "languages" (German, French, Spanish, Italian, Brazilian Portuguese, Russian), "languages-ci" and
// "long" (40 s recordings).
std::vector<EvalClip> EvalSet(const std::string& name);
