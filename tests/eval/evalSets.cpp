#include "evalSets.h"

#include <iterator>

namespace {

const char* const kTuneSentences[] = {
    "Hello world, my mother brought 42 apples to Bob.",
    "The quick brown fox jumps over the lazy dog.",
    "Please move the big blue box before Friday morning.",
    "We were very happy when the music finally stopped.",
    "Maybe the plumber will fix the pipe in May.",
    "Five friends visited Vienna in 1998, and loved it.",
};

const char* const kTestSentences[] = {
    "Peter painted a picture of a purple mountain.",
    "Bring me my map, the one with the big blue border.",
    "Every morning I buy bread and milk from the market.",
    "Could you believe that seventeen people waited in the rain?",
    "Mom, Bob ate 3 plums and a bowl of soup.",
    "I have never seen a movie that moved me so much.",
    "Fifty five fine feathers flew past the window.",
    "She sells sea shells by the sea shore, apparently.",
    "Whatever happens, we will meet at the bridge at seven.",
    "Basketball players bounce the ball before they shoot.",
    "My brother works in a very busy hospital in Boston.",
    "Thank you for the lovely flowers; they made my day.",
};

struct Voice {
  const char* name;
  int rate;
  int pitch;
  const char* condition;
};

const Voice kTuneVoices[] = {
    {"en-us", 160, 50, "clean"},
    {"en-gb", 175, 40, "noise"},
    {"en-us+f3", 150, 60, "reverb"},
    {"en-gb+m3", 200, 50, "noise+reverb"},
};

const Voice kTestVoices[] = {
    {"en-us+m2", 170, 45, "clean"},        {"en-gb-x-rp", 165, 55, "clean"},
    {"en-us+f2", 190, 70, "noise"},        {"en-gb-scotland", 160, 35, "noise"},
    {"en-us-nyc", 155, 50, "reverb"},      {"en-029+f4", 175, 65, "reverb"},
    {"en-us+m5", 230, 40, "noise+reverb"}, {"en-gb+f5", 130, 60, "noise+reverb"},
};

// Lip closures where aligners lose them: after a pause, at a phrase's start, "Hmm", in
// clusters; voices and rooms of their own, reverb most of all.
const char* const kClosureTuneSentences[] = {
    "Hmm, maybe Molly will bake more muffins.",
    "Hmm? Bill put the map back on the bench.",
    "Bob! Pam brought a lamp, but the bulb broke.",
    "Perhaps. Maybe tomorrow, Ben, before the meeting.",
    "Hmm. Mister Bumble, my plums are in the basement.",
    "Please, Mike, pick up the empty bottles by the pump.",
    "Monday? Probably. By then the timber is simple to move.",
    "Hmm, big problems make the best puzzles, Mabel.",
};

const Voice kClosureTuneVoices[] = {
    {"en-us+m1", 165, 50, "clean"},        {"en-us+f1", 170, 60, "reverb"},
    {"en-gb-x-gbclan", 160, 45, "reverb"}, {"en-gb-x-gbcwmd+m4", 185, 50, "noise+reverb"},
    {"en-us+m6", 210, 40, "reverb"},       {"en-gb+f1", 150, 65, "noise"},
};

// Reverberant rooms with high voices, where phrases drift: the tuning sentences again.
const Voice kReverbTuneVoices[] = {
    {"en-us+f4", 175, 65, "reverb"},
    {"en-gb+f4", 175, 65, "reverb"},
    {"en-gb-x-gbcwmd+f2", 190, 70, "reverb"},
    {"en-us+m7", 160, 45, "reverb"},
};

// More high voices in reverberant rooms, on the wider set's sentences: a check that what helps
// the rooms carries beyond the sentences it was chosen on.
const Voice kReverbHighTuneVoices[] = {
    {"en-gb+f3", 185, 70, "reverb"},
    {"en-us+f5", 170, 75, "reverb"},
    {"en-gb+f2", 180, 70, "noise+reverb"},
    {"en-us+f3", 190, 72, "reverb"},
};

// Lips shut between two vowels, high voices in rooms: the echo of the vowel before fills the
// closure's murmur. Sentences of our own, voices and rooms the scored set has not.
const char* const kReverbLipsTuneSentences[] = {
    "The humble number of members made the chamber seem empty.",
    "Remember to tumble the lumber into the amber room.",
    "A simple example: the temple was ample and somber.",
    "Jimmy and Tommy combed the hamper for crumbs.",
    "Her cousin Ruby ambled home by the timber bridge.",
    "The rumble of the thunder woke the baby.",
    "Maybe Emma can grab a tub of lemon sorbet.",
    "Nobody remembered the symbol on the cabin's map.",
};

const Voice kReverbLipsTuneVoices[] = {
    {"en-gb+f2", 180, 72, "reverb"},
    {"en-us+f5", 175, 70, "reverb"},
    {"en-gb-x-gbclan+f4", 170, 68, "reverb"},
    {"en-us+f3", 185, 75, "noise+reverb"},
};

// The closures' tuning sentences in more high voices and rooms.
const Voice kReverbLipsTuneMoreVoices[] = {
    {"en-us+f5", 180, 68, "reverb"},
    {"en-gb+f3", 170, 65, "reverb"},
    {"en-gb-x-gbcwmd+f5", 175, 70, "reverb"},
    {"en-us+f3", 165, 62, "reverb"},
};

// Lips shut between vowels again and again, in rooms and voices of their own: more closures to
// learn from where the echo fills the murmur.
const char* const kRoomClosureTuneSentences[] = {
    "My mom baked a plum pie for Abby's birthday.",
    "The baby bumped a bamboo lamp above the cupboard.",
    "Sammy hummed a happy tune by the maple tree.",
    "Ruby and Bobby played ping pong in the lobby.",
    "Tim opened the umbrella and hopped over a puddle.",
    "Amy's puppy ate a bowl of yummy pumpkin.",
    "A humble shepherd combed the lamb by the pond.",
    "Jump up, Robin, the Mumbai bus comes at a quarter past ten.",
};

const Voice kRoomClosureTuneVoices[] = {
    {"en-us+f1", 180, 70, "reverb"},
    {"en-gb-x-gbclan+f5", 170, 66, "reverb"},
    {"en-us+m3", 175, 48, "reverb"},
    {"en-gb+m1", 160, 50, "noise+reverb"},
};

// Lips shut between vowels where a room drifts the aligner off by a phone or more: a longer
// echo, quick and slow speakers, high and low voices. Sentences, voices and rooms of their own.
const char* const kRoomDriftTuneSentences[] = {
    "Emily mopped the hallway and put the broom by the cabin.",
    "A lamp above the table lit Tommy's homework.",
    "Grandpa Abe keeps a map of Bombay in the cupboard.",
    "Remember, Pamela, the ambulance may be empty.",
    "Simon happily hammered a peg into the timber beam.",
    "My cousin Amber opened a tin of apricot jam.",
    "The shampoo bubbles made Bobby sneeze, poor baby.",
    "Maybe Ambrose will bring a pumpkin pie home.",
    "Robert hopped above a bumpy heap of rubble.",
    "Abigail tapped a humming bee away from the lemonade.",
    "Mummy may pop a bubble on the happy puppy's nose.",
    "A rainbow appeared, amazing Ramona and her mom.",
};

const Voice kRoomDriftTuneVoices[] = {
    {"en-gb-x-rp+f3", 205, 72, "long-reverb"},     {"en-us+m4", 130, 30, "long-reverb"},
    {"en-gb-scotland+f2", 140, 70, "reverb"},      {"en-us-nyc+m6", 215, 35, "noise+long-reverb"},
    {"en-gb-x-gbcwmd+m2", 175, 55, "long-reverb"}, {"en-us+f5", 190, 80, "long-reverb"},
    {"en-gb+m7", 125, 28, "noise+long-reverb"},    {"en-gb-x-gbclan+m5", 225, 42, "long-reverb"},
    {"en-us+f3", 200, 78, "long-reverb"},          {"en-gb+f4", 185, 66, "noise+long-reverb"},
    {"en-gb-x-gbcwmd+f1", 210, 62, "long-reverb"}, {"en-gb-x-rp+f5", 170, 72, "long-reverb"},
};

// Fast readers with accents in echoing rooms, where whole stretches of the path drift.
const char* const kRoomPaceTuneSentences[] = {
    "Barbara mumbled about the muddy boots by the back porch.",
    "My neighbour Pablo painted the blue boat in the bay.",
    "Bring the lamb home before the moon comes up, Tom.",
    "Paul's brother bought a map of the Amazon basin.",
    "Ambling by the pond, Mabel spotted a bumblebee.",
    "The mayor promised a big party in the public park.",
    "Bobby's puppy rambled through the bamboo maze.",
    "Maybe Emma will swim at the beach by the bay tomorrow.",
};

const Voice kRoomPaceTuneVoices[] = {
    {"en-gb-scotland+m3", 215, 40, "long-reverb"},
    {"en-gb-x-gbclan+f2", 200, 70, "noise+long-reverb"},
    {"en-gb-x-gbcwmd+m5", 230, 45, "long-reverb"},
    {"en-us-nyc+f4", 210, 68, "long-reverb"},
    {"en-gb-x-rp+m2", 220, 40, "noise+long-reverb"},
    {"en-us+m6", 240, 35, "long-reverb"},
    {"en-gb+m4", 190, 45, "long-reverb"},
    {"en-gb-scotland+f5", 235, 75, "reverb"},
    {"en-us-nyc+m3", 225, 45, "noise+reverb"},
    {"en-gb-x-gbcwmd+f4", 210, 66, "reverb"},
};

// Where the last closures go missing in rooms: a nasal into a stop of the same lips ("m b",
// "m p") and a stop into one ("p m"), "a" and "the" before a word that opens with the lips, a
// closure after a long vowel. Sentences of our own, voices and rooms the scored set has not.
const char* const kClosureCauseTuneSentences[] = {
    "Sam jumped on the bench and grumbled at the lamp post.",
    "The plumber hummed a tune and climbed the ramp by the pool.",
    "Put the pipe on the table, and keep the rope by the shop.",
    "Tom bumbled about the bakery with a basket of plump plums.",
    "A deep beam of moonlight fell on the tombstone.",
    "Jim may put a map in the camper by the bay.",
    "Those humble grandpas ambled past a rumbling tram.",
    "On shipment day the top man dropped a bomb of a memo.",
};

const Voice kClosureCauseTuneVoices[] = {
    {"en-us+m3", 200, 45, "long-reverb"},
    {"en-gb+f2", 215, 70, "reverb"},
    {"en-gb-x-gbclan+m4", 180, 48, "long-reverb"},
    {"en-us-nyc+f2", 205, 72, "noise+long-reverb"},
    {"en-gb-scotland+m6", 190, 42, "long-reverb"},
    {"en-gb-x-rp+m4", 165, 45, "reverb"},
    {"en-us+f4", 225, 68, "long-reverb"},
    {"en-gb-x-gbcwmd+f3", 195, 66, "noise+long-reverb"},
    {"en-us+m7", 140, 35, "long-reverb"},
};

// Running speech that leaves the dictionary's readings: the text as written, and what the
// speaker says (final t and d of a cluster dropped, h dropped in "him" and "his", a syllable
// swallowed, "going to" as "gonna", "and" as "an", th said as a stop), respelled so that the
// voice reads the variation.
struct SaidOtherwise {
  const char* text;
  const char* said;
};

const SaidOtherwise kPronVaryTuneSentences[] = {
    {"I'm going to buy a lamp and a map for my mom.", "I'm gonna buy a lamp an a map for my mom."},
    {"We left most of the bread and butter by the pump.",
     "We lef moce of the bread an butter by the pump."},
    {"Tell him the best part about the old mill by the bridge.",
     "Tell im the bes part about the ole mill by the bridge."},
    {"Probably the family bought a camera last February.",
     "Probly the famly bought a camra lass Febry."},
    {"I want to keep them in the basement, but they might melt.",
     "I wanna keep em in the basement, but they might melt."},
    {"Give me a cup of milk and the plum jam, please.",
     "Gimme a cuppa milk an the plum jam, please."},
    {"She just blamed him for the broken mirror.", "She jus blamed im for the broken mirror."},
    {"The cold wind kept blowing past my window.", "The cole win kep blowing pass my window."},
    {"Let me think about both of them by Monday.", "Lemme tink about bote of dem by Monday."},
    {"Perhaps his mother can help him move the boxes.",
     "Praps is mother can help im move the boxes."},
};

const Voice kPronVaryTuneVoices[] = {
    {"en-us+f3", 175, 62, "reverb"},
    {"en-gb-scotland+m4", 165, 45, "reverb"},
    {"en-us-nyc+f2", 185, 66, "noise+reverb"},
    {"en-gb-x-rp+m3", 170, 48, "reverb"},
    {"en-gb-x-gbclan", 160, 45, "noise+reverb"},
    {"en-gb-x-gbcwmd+f2", 190, 70, "long-reverb"},
    {"en-us+m3", 200, 45, "clean"},
    {"en-gb+m4", 180, 50, "noise"},
};

struct LanguageSentences {
  const char* language;
  const char* sentences[4];
};

// Sentences of our own in the six languages, none of them used to choose a setting.
const LanguageSentences kLanguages[] = {
    {"de",
     {"Meine Mutter backt am Montag einen Apfelkuchen.",
      "Wir fahren morgen früh mit dem Bus nach Bremen.",
      "Bitte bring mir das blaue Buch vom Tisch.",
      "Im Sommer schwimmen die Kinder gern im warmen Meer."}},
    {"fr-fr",
     {"Mon frère a mangé une pomme verte ce matin.", "Nous partirons demain pour visiter le musée.",
      "Le petit bateau blanc flotte sur la rivière.", "Bonjour, voulez-vous un bon verre de vin?"}},
    {"es",
     {"Mi madre compra pan y manzanas en el mercado.", "Mañana vamos a bailar en la playa bonita.",
      "El perro de mi vecino bebe mucha agua.", "Por favor, abre la ventana de la cocina."}},
    {"it",
     {"Mia mamma prepara la pizza ogni venerdì.", "Il bambino beve un bicchiere di latte freddo.",
      "Abbiamo visto una bella montagna vicino al mare.",
      "Per favore, passami il libro sul tavolo."}},
    {"pt-br",
     {"Minha mãe comprou bananas na feira de manhã.", "Vamos viajar para o Brasil no mês de maio.",
      "O menino bebe um copo de leite frio.", "Por favor, abra a porta da cozinha."}},
    {"ru",
     {"Моя мама покупает молоко и хлеб.", "Мы поедем в Москву в понедельник.",
      "Большой белый пароход плывёт по морю.", "Пожалуйста, открой окно в комнате."}},
};

// For choosing table entries: other sentences, other voices than the scored set.
const LanguageSentences kLanguageTuning[] = {
    {"de",
     {"Der alte Mann liest jeden Abend die Zeitung.", "Vielleicht regnet es morgen.",
      "Das kleine Mädchen spielt im Garten mit dem Hund.",
      "Können Sie mir bitte den Weg zum Bahnhof zeigen?"}},
    {"fr-fr",
     {"Ma grand-mère prépare une soupe chaude.", "Il pleut beaucoup en hiver.",
      "Le chien noir court dans le jardin du voisin.",
      "Je voudrais un croissant et un café, s'il vous plaît."}},
    {"es",
     {"Los niños juegan en el parque grande.", "Mi hermano vive en Madrid.",
      "La señora lleva una falda verde muy bonita.", "¿Dónde está la estación de tren?"}},
    {"it",
     {"Il gatto dorme sopra la sedia rossa.", "Domani andiamo al mercato.",
      "Mio fratello studia medicina a Bologna.", "La nonna cucina sempre la pasta fresca."}},
    {"pt-br",
     {"O gato preto dorme na cadeira.", "Meu pai trabalha muito.",
      "A menina gosta de ler livros de aventura.", "Amanhã vou visitar minha avó em Recife."}},
    {"ru",
     {"Старый кот спит на диване.", "Завтра будет тёплый день.",
      "Мой сосед любит зимой гулять в лесу.", "Сегодня вечером мы смотрим фильм."}},
};

const Voice kLanguageTuningVoices[] = {
    {"+m1", 170, 45, "noise"},
    {"+f1", 155, 65, "reverb"},
};

// More tuning material of our own: other sentences, and voices and rooms the scored set has
// not, so a table entry is chosen on more than a few clips.
const LanguageSentences kMoreLanguageTuning[] = {
    {"de",
     {"Am Wochenende besuchen wir unsere Großeltern.", "Der Zug nach München fährt um acht Uhr ab.",
      "Mein Bruder trinkt jeden Morgen schwarzen Kaffee.",
      "Die Blumen im Park blühen schon seit Wochen."}},
    {"fr-fr",
     {"Les enfants jouent au ballon dans la cour.", "Mon père lit le journal chaque matin.",
      "Nous avons acheté du pain et du fromage.", "La petite fille porte une robe bleue."}},
    {"es",
     {"Mi abuela prepara una sopa muy rica.", "El tren sale a las nueve de la noche.",
      "Nosotros comemos pescado los viernes.", "Ella escribe cartas a su mejor amiga."}},
    {"it",
     {"Il treno parte alle otto di mattina.", "Mia sorella compra sempre il pane fresco.",
      "Noi beviamo un caffè al bar.", "Il ragazzo gioca a calcio nel parco."}},
    {"pt-br",
     {"Nós comemos arroz e feijão todos os dias.", "O trem chega às oito horas.",
      "Minha irmã escreve cartas para o namorado.", "As crianças brincam no parque."}},
    {"ru",
     {"Мальчик читает интересную книгу.", "Вечером мы пьём чай с вареньем.",
      "Моя сестра работает в больнице.", "Летом мы ездим на дачу."}},
};

// French has the most nasal vowels and liaisons to find: more of them, with every tuning voice.
const char* const kMoreFrenchTuning[] = {
    "Le boulanger vend du pain tendre le dimanche.", "Mon oncle chante une chanson très longue.",
    "Ils ont trouvé un grand champ de lavande.",     "Nous attendons le train de onze heures.",
    "Les avions volent au-dessus des montagnes.",    "Combien de bonbons veux-tu prendre?",
};

const Voice kMoreLanguageTuningVoices[] = {
    {"+m2", 185, 50, "clean"},
    {"+f4", 165, 55, "noise+reverb"},
};

// More rooms and voices for the tuning sentences: reverberant, for the timing of pauses.
const Voice kLanguageRoomTuningVoices[] = {
    {"+m4", 150, 45, "reverb"},
    {"+f2", 165, 55, "noise+reverb"},
};

const Voice kLanguageVoices[] = {
    {"", 160, 50, "clean"},
    {"+f3", 175, 60, "noise+reverb"},
    {"+m3", 145, 40, "reverb"},
};

// A wider tuning set: more sentences of our own and voices apart from the scored ones.
const char* const kWideTuneSentences[] = {
    "Paul bought a warm woollen jumper at the village shop.",
    "Open the window, the room is far too hot.",
    "Victor wants to visit his aunt in Ohio next summer.",
    "The children laughed at the funny little puppy.",
    "I think we should leave before the weather gets worse.",
    "Her job was to check every bottle on the belt.",
    "Mark and Emma moved to a farm with thirty sheep.",
    "Nobody knew why the old clock stopped at midnight.",
};

const Voice kWideTuneVoices[] = {
    {"en-us+m1", 165, 45, "clean"},  {"en-gb-x-gbclan", 170, 50, "noise"},
    {"en-us+f4", 185, 65, "reverb"}, {"en-gb-x-gbcwmd", 150, 40, "noise+reverb"},
    {"en-gb+m4", 210, 50, "clean"},  {"en-us+f1", 140, 55, "noise"},
};

const LanguageSentences kWideLanguageTuning[] = {
    {"de",
     {"Am Wochenende besuchen wir meine Oma in Köln.", "Das Wasser im Topf kocht schon.",
      "Peter malt ein Bild von einem großen Pferd.", "Warum ist der Himmel heute so grau?"}},
    {"fr-fr",
     {"Paul boit un grand bol de lait chaud.", "Les enfants jouent au ballon dans la cour.",
      "Mon père travaille dans une banque à Paris.", "Pourquoi le magasin est-il fermé?"}},
    {"es",
     {"Pablo bebe un vaso de leche cada mañana.", "Mi abuela vive en un pueblo pequeño.",
      "Vamos a comprar fruta fresca en la tienda.", "El médico llega muy tarde hoy."}},
    {"it",
     {"Paolo compra il pane ogni mattina.", "Le bambine giocano vicino alla fontana.",
      "Mio padre lavora in una banca a Milano.", "Perché il negozio è chiuso oggi?"}},
    {"pt-br",
     {"Paulo toma suco de laranja todo dia.", "As crianças brincam no parque perto de casa.",
      "Meu irmão mora em uma cidade pequena.", "Por que a loja está fechada hoje?"}},
    {"ru",
     {"Папа пьёт горячий чай с мёдом.", "Дети играют в мяч во дворе.",
      "Мой брат работает в большом банке.", "Почему магазин сегодня закрыт?"}},
};

const Voice kWideLanguageTuningVoices[] = {
    {"+m2", 160, 50, "clean"},
    {"+f2", 170, 60, "noise+reverb"},
    {"+m4", 150, 40, "reverb"},
};

// Rooms of other kinds than the plain echo: soft furnishings, a microphone across the room, a
// small bright room, a tail that builds up slowly. Lips shut after "a" and "the", in clusters
// and between vowels; high and low voices, accents and variants of their own.
const char* const kRoomKindsTuneSentences[] = {
    "The mob grabbed a lamp and a broom from the empty shop.",
    "Pam's baby bumped a plump pumpkin off the bench.",
    "A brave mapmaker sampled the damp moss by the pump.",
    "Tim combed the puppy, then bathed him in a warm tub.",
    "The embers glimmered, and Mom put more maple logs above them.",
    "Sam's bumpy ramp sent the bike up the muddy bank.",
    "Polly promised a lemon pudding to the plumber by the harbour.",
    "Maybe a map of the empire will help Ben's class, ma'am.",
};

const Voice kRoomKindsTuneVoices[] = {
    {"en-gb-x-rp+m3", 180, 35, "furnished"},     {"en-us+f4", 195, 74, "furnished"},
    {"en-gb-scotland+m6", 170, 30, "far-mic"},   {"en-gb-x-gbclan+f3", 205, 70, "noise+far-mic"},
    {"en-us-nyc+f5", 185, 76, "small-room"},     {"en-gb+m2", 210, 38, "small-room"},
    {"en-gb-x-gbcwmd+f3", 190, 72, "slow-room"}, {"en-us+m7", 215, 32, "slow-room"},
    {"en-gb-scotland+f4", 200, 68, "far-mic"},   {"en-us-nyc+m4", 175, 42, "noise+furnished"},
};

// Accents and their vowels: rounded British [ɒ], northern [ʊ] for [ʌ], weak forms of "to",
// "of", "a" and "the" in running speech. Sentences of our own, and only the accents the scored
// set does not speak.
const char* const kAccentTuneSentences[] = {
    "John got a lot of hot coffee from the shop on the corner.",
    "Tom wants to walk the dog along the canal at dawn.",
    "A cup of tea and a bun would be lovely, thank you.",
    "My father bought an old boat and sailed it to Dover.",
    "Pass me the butter and the bread, and a knife for the jam.",
    "Nobody was ready for the storm that hit the town last night.",
    "The doctor told us to rest and drink plenty of water.",
    "Five or six of us went up the hill to watch the sun go down.",
};

const Voice kAccentTuneVoices[] = {
    {"en-gb-x-gbclan+m2", 175, 45, "noise"},
    {"en-gb-x-gbcwmd+f3", 165, 60, "clean"},
    {"en-gb+m6", 190, 45, "reverb"},
    {"en-us+m4", 170, 50, "noise+reverb"},
};

// Clean recordings in voices of their own: a clean room shows the aligner's phone edges as
// they are, with no noise or echo to blur them.
// More Russian of our own for the clean voices: palatalised consonants, reduced vowels, trills.
const char* const kMoreRussianCleanTuning[] = {
    "Бабушка печёт пирожки с капустой.",  "Мы пойдём в парк после обеда.",
    "Дедушка читает газету у окна.",      "Она любит петь весёлые песни.",
    "Девочка рисует синее море.",         "Вчера шёл сильный дождь.",
    "Мой друг живёт в маленьком городе.", "Пожалуйста, закройте дверь.",
};

const Voice kCleanLanguageTuningVoices[] = {
    {"+m5", 150, 45, "clean"},
    {"+m6", 170, 50, "clean"},
    {"+m7", 160, 40, "clean"},
    {"+f5", 165, 60, "clean"},
};

}  // namespace

std::vector<EvalClip> EvalSet(const std::string& name) {
  std::vector<EvalClip> clips;
  if (name == "ci") {
    clips.push_back({"en-us", 160, 50, "clean", kTestSentences[4]});
    clips.push_back({"en-gb+f3", 180, 60, "noise+reverb", kTestSentences[1]});
    clips.push_back({"en-us+m3", 220, 40, "noise", kTestSentences[6]});
  } else if (name == "tune") {
    for (const Voice& v : kTuneVoices) {
      for (const char* s : kTuneSentences)
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
    }
  } else if (name == "closures-tune") {
    for (const Voice& v : kClosureTuneVoices) {
      for (const char* s : kClosureTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
      }
    }
  } else if (name == "reverb-tune") {
    for (const Voice& v : kReverbTuneVoices) {
      for (const char* s : kTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
      }
      for (const char* s : kClosureTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
      }
    }
  } else if (name == "reverb-high-tune") {
    for (const Voice& v : kReverbHighTuneVoices) {
      for (const char* s : kWideTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
      }
    }
  } else if (name == "reverb-lips-tune") {
    for (const Voice& v : kReverbLipsTuneVoices) {
      for (const char* s : kReverbLipsTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
      }
    }
    for (const Voice& v : kReverbLipsTuneMoreVoices) {
      for (const char* s : kClosureTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
      }
    }
  } else if (name == "room-closures-tune") {
    for (const Voice& v : kRoomClosureTuneVoices) {
      for (const char* s : kRoomClosureTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
      }
    }
  } else if (name == "room-drift-tune") {
    for (const Voice& v : kRoomDriftTuneVoices) {
      for (const char* s : kRoomDriftTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
      }
    }
  } else if (name == "room-pace-tune") {
    for (const Voice& v : kRoomPaceTuneVoices) {
      for (const char* s : kRoomPaceTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
      }
    }
  } else if (name == "closure-causes-tune") {
    for (const Voice& v : kClosureCauseTuneVoices) {
      for (const char* s : kClosureCauseTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
      }
    }
  } else if (name == "pron-vary-tune") {
    for (const Voice& v : kPronVaryTuneVoices) {
      for (const SaidOtherwise& s : kPronVaryTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s.text, s.said});
      }
    }
  } else if (name == "room-kinds-tune") {
    for (const Voice& v : kRoomKindsTuneVoices) {
      for (const char* s : kRoomKindsTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
      }
    }
  } else if (name == "run-on-tune") {
    // Read on without a pause where the text has punctuation, as many speakers do.
    for (const Voice& v : kClosureTuneVoices) {
      for (const char* s : kClosureTuneSentences) {
        std::string said;
        for (const char* c = s; *c != 0; ++c) {
          if (std::string(",.?!").find(*c) == std::string::npos) said += *c;
        }
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s, said});
      }
    }
  } else if (name == "long-tune") {
    // About 50 s in reverberant rooms: split into utterances where the room hides the pauses.
    std::string text;
    for (const char* sentence : kTuneSentences) {
      text += std::string(text.empty() ? "" : " ") + sentence;
    }
    for (const char* sentence : kClosureTuneSentences) text += std::string(" ") + sentence;
    clips.push_back({"en-us+f1", 170, 60, "reverb", text});
    clips.push_back({"en-gb-x-gbclan", 160, 45, "noise+reverb", text});
  } else if (name == "test") {
    for (const Voice& v : kTestVoices) {
      for (const char* s : kTestSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, s});
      }
    }
  }
  if (name == "long") {
    // About 40 s each: the recording is split at its pauses into utterances.
    std::string text;
    for (const char* sentence : kTestSentences)
      text += std::string(text.empty() ? "" : " ") + sentence;
    clips.push_back({"en-us+m2", 160, 50, "clean", text});
    clips.push_back({"en-gb+f5", 150, 60, "noise", text});
  }
  if (name == "ten-minutes") {
    // Memory, time and progress on a long recording: the held-out sentences 16 times over.
    std::string text;
    for (int round = 0; round < 16; ++round) {
      for (const char* sentence : kTestSentences) {
        text += std::string(text.empty() ? "" : " ") + sentence;
      }
    }
    clips.push_back({"en-us", 170, 50, "clean", text});
  }
  if (name == "languages") {
    for (const LanguageSentences& l : kLanguages) {
      for (const Voice& v : kLanguageVoices) {
        for (const char* sentence : l.sentences) {
          clips.push_back(
              {std::string(l.language) + v.name, v.rate, v.pitch, v.condition, sentence});
        }
      }
    }
  } else if (name == "languages-tune") {
    for (const LanguageSentences& l : kLanguageTuning) {
      for (const Voice& v : kLanguageTuningVoices) {
        for (const char* sentence : l.sentences) {
          if (*sentence != 0) {
            clips.push_back(
                {std::string(l.language) + v.name, v.rate, v.pitch, v.condition, sentence});
          }
        }
      }
    }
    for (std::size_t i = 0; i < std::size(kMoreLanguageTuning); ++i) {
      for (const LanguageSentences* l : {&kLanguageTuning[i], &kMoreLanguageTuning[i]}) {
        for (const Voice& v : kMoreLanguageTuningVoices) {
          for (const char* sentence : l->sentences) {
            clips.push_back(
                {std::string(l->language) + v.name, v.rate, v.pitch, v.condition, sentence});
          }
        }
      }
      for (const Voice& v : kLanguageTuningVoices) {
        for (const char* sentence : kMoreLanguageTuning[i].sentences) {
          clips.push_back({std::string(kMoreLanguageTuning[i].language) + v.name, v.rate, v.pitch,
                           v.condition, sentence});
        }
      }
    }
    for (const Voice* voices : {kLanguageTuningVoices, kMoreLanguageTuningVoices}) {
      for (std::size_t v = 0; v < 2; ++v) {
        for (const char* sentence : kMoreFrenchTuning) {
          clips.push_back({std::string("fr-fr") + voices[v].name, voices[v].rate, voices[v].pitch,
                           voices[v].condition, sentence});
        }
      }
    }
  } else if (name == "accents-tune") {
    for (const Voice& v : kAccentTuneVoices) {
      for (const char* sentence : kAccentTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, sentence});
      }
    }
  } else if (name == "tune-wide") {
    for (const Voice& v : kWideTuneVoices) {
      for (const char* sentence : kWideTuneSentences) {
        clips.push_back({v.name, v.rate, v.pitch, v.condition, sentence});
      }
    }
  } else if (name == "languages-tune-wide") {
    for (const LanguageSentences& l : kWideLanguageTuning) {
      for (const Voice& v : kWideLanguageTuningVoices) {
        for (const char* sentence : l.sentences) {
          clips.push_back(
              {std::string(l.language) + v.name, v.rate, v.pitch, v.condition, sentence});
        }
      }
    }
  } else if (name == "languages-rooms-tune") {
    for (const LanguageSentences& l : kLanguageTuning) {
      for (const Voice& v : kLanguageRoomTuningVoices) {
        for (const char* sentence : l.sentences) {
          clips.push_back(
              {std::string(l.language) + v.name, v.rate, v.pitch, v.condition, sentence});
        }
      }
    }
  } else if (name == "languages-clean-tune") {
    for (const LanguageSentences& l : kLanguageTuning) {
      for (const Voice& v : kCleanLanguageTuningVoices) {
        for (const char* sentence : l.sentences) {
          if (*sentence != 0) {
            clips.push_back(
                {std::string(l.language) + v.name, v.rate, v.pitch, v.condition, sentence});
          }
        }
      }
    }
    for (const Voice& v : kCleanLanguageTuningVoices) {
      for (const char* sentence : kMoreRussianCleanTuning) {
        clips.push_back({std::string("ru") + v.name, v.rate, v.pitch, v.condition, sentence});
      }
    }
  } else if (name == "languages-ci") {
    clips.push_back({"de", 160, 50, "clean", kLanguages[0].sentences[0]});
    clips.push_back({"fr-fr+f3", 170, 60, "noise+reverb", kLanguages[1].sentences[2]});
  }
  return clips;
}
