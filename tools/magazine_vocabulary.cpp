// The words and sentence templates of the sample magazine. Every book, author,
// shop and place is invented; the trivia is about old, well-known classics.
#include "tools/magazine_vocabulary.h"

#include <iterator>

namespace {

// clang-format off

// ---------------------------------------------------------------------------
// Slot words

constexpr std::string_view Books[] = {
    "The Orchard Keeper's Daughter", "Salt and Cinder",         "A Lamp in Every Window",
    "The Frost Fair Chronicles",     "The Cipher in the Margin", "Weatherglass",
    "The Quiet Engines of Tessaly",  "Brightwater",             "The Paper Orchard",
    "A Cartography of Rain",         "The Glasshouse Year",     "The Moth Queen's Library",
    "Lamplight",                     "The Ferry",               "The Hundredth Reader",
    "Harbour Lights, Winter Dark",   "The Slow River",          "Every Bird in the Valley",
    "The Weaver of Ypres",           "Crowns of Salt and Amber", "The Lighthouse at Gull Reach",
    "The Tower of Seven Winters",    "Small Gods of the Harbour", "The Midwinter Almanac",
    "Twelve Rooms, Twelve Lives",    "The Snow Globe Bookshop",  "A Field Guide to Leaving",
    "The Clockwork Forest",          "Orbit of the Paper Moon",  "The Last Chapter Bookshop",
    "Kestrel and the Ninth Bell",    "Quiet Parts, Loud Parts",  "The Collected Hedgerow",
};

// No template refers back to {author} as he or she, so a name of either kind fits. The accented
// letters used here all exist in code page 437; a name with a letter outside it would reach the
// magazine with a '?' in it.
constexpr std::string_view Authors[] = {
    "Elspeth Farrow",   "Tobias Wren",       "Renée Castel",     "Jürgen Halloway",
    "Zoë Marchbank",    "Inés Varela",       "François Dumarest", "Björn Aaland",
    "Anaïs Ferrier",    "Corin Vale",        "Hollis Kerr",      "Isolde Brannagh",
    "Noor Castellane",  "Ruaridh Lachlan",   "Oriel Mabry",      "Wilhelmina Dray",
    "Bartholomew Quaye", "Delphine Osei-Marr", "Clementine Abara", "Ansel Duquesne",
    "Marguerite Okafor-Hale", "Halvard Senn", "Léa Fontaine",     "Piers Ollerton",
};

// These are bare names without an article, because templates put them after "in" and "across" as
// well as after "The", as in "The {place} Book Fair Returns". An entry such as "The Vale" would
// double the article there.
constexpr std::string_view Places[] = {
    "Ashgrove",  "Bristow",     "Marrow Cross", "Kettleby",   "Port Ellery",
    "Wexcombe",  "Dunmore",     "Hollin Bridge", "Saltmarsh", "Thornby",
    "Greywater", "Lower Fennick", "Alderley Cross", "Brackenfold", "Millhaven",
};

// A publisher has to read as one body, even with two names in it: "{publisher} Announces a
// Paperback Series" takes a singular verb. It also follows "The" in an award headline, so no entry
// begins with an article of its own.
constexpr std::string_view Publishers[] = {
    "Harrow & Finch",  "Bellweather Press", "Gannet Books",      "Lodestar House",
    "Quillon & Daughters", "Marchpane Editions", "Old Mill Press", "Kittiwake Books",
};

// Singular nouns in lower case, since every template that uses {genre} puts "a" or "new" before it
// in the middle or at the start of a sentence. Making a plural by adding "s" would not work for
// "book of poems".
constexpr std::string_view Genres[] = {
    "novel",      "first novel",   "story collection", "memoir",       "mystery",
    "family saga", "historical novel", "fantasy",      "book of poems", "essay collection",
    "ghost story", "travel book",  "comic novel",      "thriller",
};

// Each word has to work in several positions: after a verb ("The best books are {adj}"), before a
// noun ("its {adj} voice") and after "most". A word that already is a superlative would break the
// last of these.
constexpr std::string_view Adjectives[] = {
    "patient",  "generous", "unhurried", "sharp",      "tender",   "wry",
    "luminous", "spare",    "playful",   "melancholy", "brisk",    "careful",
    "warm",     "restless", "clear-eyed", "quietly funny",
};

// Topics follow "about" or "of" in the templates, so they are noun phrases that carry their own
// article where they need one: "a history of {topic}" becomes "a history of the sea" or "a history
// of small towns".
constexpr std::string_view Topics[] = {
    "memory",        "small towns",   "the sea",       "old houses",   "friendship",
    "grief",         "long marriages", "the weather",  "libraries",    "letters",
    "long journeys", "first love",    "brothers and sisters", "work", "growing old",
    "leaving home",  "gardens",       "music",         "islands",      "secrets",
};

// Lower case, because the templates use a season inside a sentence, both as a noun ("this
// {season}") and in front of one ("a wet {season} morning"). The order follows the year, but a
// lookup through SlotWords does not depend on it.
constexpr std::string_view Seasons[] = {
    "spring", "summer", "autumn", "winter",
};

// The article belongs to the title where there is one, and keeps its capital inside a sentence:
// "Each issue of The Inkwell Quarterly carries". Templates therefore add no "the" of their own
// before a periodical.
constexpr std::string_view Periodicals[] = {
    "The Inkwell Quarterly", "Marginalia",          "The Lending Shelf", "Folio and Fern",
    "The Reader's Lamp",     "The Bookbinder's Gazette", "Spine and Thread", "The Cosy Chair Review",
};

// Libraries stand among the shops, so a sentence with {shop} must also make sense for a place that
// lends books and sells none. The templates put the name after "at" or "of", where the capital
// "The" is kept as part of it.
constexpr std::string_view Shops[] = {
    "The Crooked Shelf",      "Lantern Lane Books",   "The Willow Bookroom",  "Copper Kettle Books",
    "The Blue Door Bookshop", "Sundial Books",        "The Tall Shelf",       "The Public Library",
    "The Quiet Page",         "Old Station Books",    "The Reading Room Café", "Fennick Book Barn",
    "Harbourside Books",      "The Paper Lantern",    "The Lending Library", "Bookworm & Co.",
};

// Full names in plain ASCII, so their length in bytes is the same before and after ToCp437. The
// sentences about a fan use {thefan}, a separate slot name that has no row in Slots; looking that
// one up gives an empty list, not these names.
constexpr std::string_view Fans[] = {
    "Agnes Pettifer", "Walter Greaves",     "Maud Ellery",   "Desmond Achterberg",
    "Ruth Okonkwo",   "Lionel Fairweather", "Hester Quince", "Sami Lindqvist",
    "Ottilie Brown",  "Gareth Mwangi",      "Peg Underhill", "Conrad Lisle",
};

// Entries mix singular and plural forms ("paperback", "limp covers"), so they suit a listing
// better than a sentence that needs an article or a verb to agree with them.
constexpr std::string_view Bindings[] = {
    "cloth", "paperback", "boards", "limp covers", "cloth with jacket",
};

// Each entry is a fragment that starts in lower case and has no full stop, so it can follow other
// details of a book. One entry contains a comma, which means a line built from these cannot be
// split back into its parts at commas.
constexpr std::string_view EditionExtras[] = {
    "with maps and an index",          "illustrated throughout",
    "with a reading-group guide",      "translated from the French",
    "with an afterword by the author", "first edition, signed copies at some shops",
};

// Short fragments without closing punctuation. The longest, "on the members' shelf", takes 21
// columns; a listing that shares a line of TextWidth columns between a name and a note has 47 left
// beside it, less any gap.
constexpr std::string_view DirectoryNotes[] = {
    "copies at the till", "ask at the desk",   "open Saturdays",   "bring your own disk",
    "on the members' shelf", "by the door",    "evenings only",    "ask for the manager",
};

// Ties a slot name, written without its braces, to the words that may fill it. The comparison in
// SlotWords is exact, so case and spelling must match what a template has between its braces.
struct SlotList {
    std::string_view Slot;
    Phrases Words;
};

// A new word list can be found by SlotWords only once it has a row here. The names must stay
// unique, because the search stops at the first match and a second row of the same name would not
// be reached. Slots such as {thebook}, {theauthor}, {guestbook} and {thefan} have no row: they
// stand for something fixed for a whole article, so their value has to come from whoever fills the
// template.
constexpr SlotList Slots[] = {
    {"book",       Books},
    {"author",     Authors},
    {"place",      Places},
    {"publisher",  Publishers},
    {"genre",      Genres},
    {"adj",        Adjectives},
    {"topic",      Topics},
    {"season",     Seasons},
    {"periodical", Periodicals},
    {"shop",       Shops},
    {"fan",        Fans},
    {"binding",    Bindings},
    {"extra",      EditionExtras},
    {"note",       DirectoryNotes},
};

// ---------------------------------------------------------------------------
// Sentences

constexpr std::string_view General[] = {
    "Every reader knows the pleasure of a {genre} that seems to have waited on the shelf for exactly this moment.",
    "{author} once said that a book is a letter addressed to a stranger, and the stranger is always the one holding it.",
    "The best books are {adj}, and they trust the reader to notice what is left unsaid.",
    "We asked a dozen readers in {place} what they were reading this {season}, and the answers filled three pages of a notebook.",
    "There is no wrong way to keep a reading list, but there are a great many ways to lose one.",
    "A second reading is never the same book; the pages stay still while the reader moves.",
    "Libraries in {place} report that books about {topic} are borrowed more often than ever.",
    "The margins of a well-loved copy tell their own story, in pencil and in coffee rings.",
    "It is worth remembering that {book} was turned down by four publishers before {publisher} took a chance on it.",
    "Some books are best read in one sitting; others ask to be put down after every chapter and thought about on a long walk.",
    "Booksellers in {place} say that customers come in asking for something {adj} and leave with three books instead of one.",
    "The paperback in a coat pocket has outlived every prediction of its end.",
    "Nothing dates a novel faster than its telephones, and nothing keeps it young like its people.",
    "A good first sentence is a promise, and a good last sentence is a promise kept.",
    "Our readers wrote in large numbers about {book}, most of them kindly and a few of them at great length.",
    "Whether you read in bed, on the bus or in the bath, the habit matters more than the place.",
    "The old rule still holds: if a book has not caught you by page fifty, you may set it aside with a clear conscience.",
    "{author} writes in longhand first, in a hand so small that only a patient typist can read it.",
    "Reading groups across {place} chose {book} this {season}, and the arguments are said to be continuing.",
    "Good translations are invisible, which is why translators so rarely get the thanks they are owed.",
    "The smell of an old bookshop is part dust, part glue and part expectation.",
    "A book about {topic} need not be sad, though the best of them know when to be.",
    "Children who see grown-ups reading tend to become readers themselves, which is reason enough to read in public.",
    "There is a particular quiet in a reading room at closing time, and it is worth staying late to hear it.",
    "Short chapters are not a sign of a short attention span; they are the mark of a writer who knows where to stop.",
    "We keep a shelf in the office for books borrowed and returned so often that their spines have gone white.",
    "No two readers finish the same novel, and that is exactly as it should be.",
    "An index, a map and a list of characters are small kindnesses that a reader never forgets.",
    "Footnotes divide readers into two camps, and both camps are fiercely loyal.",
    "The habit of reading before sleep has ruined more bedtimes than coffee ever did.",
    "A {genre} about {topic} can still surprise us, as {author} proved again this year.",
    "It is a fine thing to be recommended a book by a stranger on a train, and a finer thing to like it.",
    "Used copies carry the ghosts of their earlier owners: a bus ticket, a pressed flower, a name on the flyleaf.",
    "Reading slowly is not a failure of speed but a choice of pleasure.",
    "In {place} the library stays open late on Thursdays, and the reading room is full until the last bell.",
    "Some of the happiest hours of our lives were spent with a {genre} and a pot of tea going cold beside it.",
};

// {thebook} and {theauthor} are the subject of the review, while {book} is another title to
// compare it with; swapping them would change what is reviewed halfway through. The sentence with
// {topic} twice reads as a contrast only when the two places get different words.
constexpr std::string_view Review[] = {
    "{thebook} is {theauthor}'s most {adj} book so far, and perhaps the most generous.",
    "The story opens in {place} on a wet {season} morning and does not let go for three hundred pages.",
    "What {theauthor} does best is listen: every character sounds like a person and not like a device of the plot.",
    "There are a few slow stretches in the middle, but they repay the patience they ask for.",
    "The ending is {adj} without being tidy, which is harder to manage than it looks.",
    "Readers who loved {book} will find much here to admire.",
    "The prose is {adj} and clear, with a habit of sudden, exact images.",
    "If {thebook} has a fault, it is that it ends too soon.",
    "It is a book about {topic}, but it is also, quietly, a book about {topic}.",
    "The dialogue crackles, and the quiet scenes between the two sisters are the finest in the book.",
    "We recommend it warmly, and we suspect it will be passed from hand to hand.",
    "{theauthor} has a gift for the small domestic detail that makes a whole house stand up on the page.",
    "Buy it, borrow it or ask for it at the library; just do not miss it.",
    "The middle chapters, set in {place}, are the strongest, and they are worth the price of the book alone.",
    "{thebook} asks for an evening or two of attention and pays it back many times over.",
    "Some readers will find the narrator {adj}; we found her impossible to leave.",
};

// The characters are written into the text and not into slots, so they stay the same from one
// sentence to the next while {place} and {season} may vary. The escaped quotes are part of the
// text: straight quotes are ASCII and pass through ToCp437 unchanged, whereas code page 437 has no
// curly ones.
constexpr std::string_view Story[] = {
    "The rain had not stopped for three days when the letter arrived at the house on the hill.",
    "Nell read it twice at the kitchen table, then folded it into the pages of her grandmother's atlas.",
    "Nobody in {place} remembered the last time the ferry had run after dark.",
    "The bookseller locked the door, turned the sign to Closed and sat down to read the last chapter by the stove.",
    "Somewhere in the house a clock struck eleven, though every clock in the house had been stopped for years.",
    "\"You found it, then,\" said her uncle from the doorway, and he did not sound surprised.",
    "The lamp in the window of the old schoolhouse was lit again, and no one would say who had lit it.",
    "She walked the length of the harbour wall with the map in her pocket and the wind at her back.",
    "By morning the snow had covered the road, the gate and the small footprints that led to the shed.",
    "Tom had kept the key for twenty years without knowing which door it opened.",
    "\"Every house has one room that keeps its secrets,\" Mrs Pettigrew said, pouring the tea.",
    "The train was late, the station was empty, and the book on the bench had her name written inside it.",
    "At the edge of the orchard the old well had been boarded up, but the boards were new.",
    "It was, Nell decided later, the last ordinary evening of that whole strange {season}.",
};

// These speak of "the event" and "the results" without saying which, so that they can follow
// different headlines. A sentence tied to one particular event would clash when it landed under
// another.
constexpr std::string_view News[] = {
    "The organisers expect more visitors than ever, and there will be tea.",
    "Details are available from the library desk and from the notice board in the market hall.",
    "{author} will read from a new {genre} on the opening evening.",
    "Entry is free, and readers are asked to bring one book to give away and take one home.",
    "The first event sold out in a morning, so a second evening has been added.",
    "Volunteers are still wanted, particularly anyone with a van and a strong back.",
    "A spokesperson for {publisher} said the response from readers had been overwhelming.",
    "The reading room will be open on Saturdays from ten until four.",
    "Local schools have been invited, and each class will choose a book for the library's shelves.",
    "We will report on the results in our next issue.",
};

// Question and answer sit in one element so that one index selects both and an answer cannot drift
// to another question. {guestbook} is the guest's own book and must be the same in the question
// and the answer that mention it, while {book} is somebody else's: the guest wishes to have
// written it.
constexpr InterviewPair Interview[] = {
    {"Where did {guestbook} begin for you?",
     "With a single image: a woman reading on a station platform in {place}, long after the last train had gone."},
    {"What are you reading at the moment?",
     "Several books at once, which my family finds alarming. At the moment it is {book} and a history of {topic}."},
    {"Do you write every day, or only when the mood arrives?",
     "Every morning, for two hours, before the house wakes up. The mood can find me at the desk or not at all."},
    {"Which writers taught you the most?",
     "{author}, without question. I still reread a chapter before I start anything new."},
    {"What do you say to readers who want a sequel?",
     "I tell them the characters have gone on without me, and I was not invited."},
    {"How long did the first draft take?",
     "About a year, and then another two years to make it look as though it took a week."},
    {"Is there a book you wish you had written?",
     "{book}, every time I read it. Luckily somebody else got there first."},
    {"What would you tell a young writer starting out today?",
     "Read everything, finish what you start, and never throw a draft away."},
    {"Where do you write?",
     "At the kitchen table in {place}, with the radio off and the kettle on."},
    {"Do you read your reviews?",
     "Only the kind ones, and only on a Sunday."},
    {"What was the first book you loved?",
     "A battered copy of {book} that I borrowed from the library and, I am ashamed to say, never returned."},
    {"Which of your characters would you most like to meet?",
     "The grandmother in {guestbook}. She would have opinions about my filing."},
    {"What do you do when a chapter will not come right?",
     "I go for a long walk by the river in {place} and let the chapter follow me."},
    {"Do you plan the ending before you begin?",
     "I know the last line, and I have no idea how to reach it. That is the fun of it."},
};

// Written to be read from the top. The first sentence introduces the fan, and "The index now runs
// to four shoe boxes" makes sense only after the sentence before it has mentioned the card index.
// {thefan} must be one person throughout, so it cannot be drawn afresh for each sentence.
constexpr std::string_view Fan[] = {
    "This issue's Number One Fan is {thefan} of {place}, who has read every issue since the first.",
    "\"I read it on the train,\" {thefan} says, \"and miss my stop about once a month.\"",
    "{thefan} keeps a card index of every book mentioned in these pages, with a tick beside the ones already read.",
    "The index now runs to four shoe boxes and has its own shelf in the spare room.",
    "Asked for a favourite, {thefan} chose {book} without a moment's hesitation.",
    "\"A good review makes you want the book,\" {thefan} told us, \"and a great one makes you want to argue.\"",
    "{thefan} runs a reading group in the back room of {shop}, where the coffee is strong and the chairs are not.",
    "We sent a small parcel of books by way of thanks, and {thefan} has already lent two of them out.",
};

// No sentence here names the film or the book, and the only slot is {adj}. The title has to come
// from the headline above, which is why each film headline contains {book}.
constexpr std::string_view Film[] = {
    "The film keeps the novel's {adj} heart, though it loses most of the second half of the plot.",
    "Read the book first; the film will still be there afterwards.",
    "The casting is inspired, and the house itself is almost a character.",
    "Fans of the book will grumble about the new ending, and they will be right to.",
    "It is rare for a film to send people back to the library, but this one has.",
    "The screenplay borrows whole pages of dialogue, and it is all the better for it.",
};

// The first sentence names the winner, and "its" in the second points back to it, so the order
// matters. The special mention in the last sentence uses {book} again and needs a different title
// from the winner's to make sense.
constexpr std::string_view Award[] = {
    "This year's winner is {book} by {author}.",
    "The judges praised its {adj} voice and its refusal to hurry.",
    "The shortlist of six was the strongest in years, and the jury met four times before agreeing.",
    "The prize carries a purse and, by long custom, a bound set of the previous winners.",
    "Booksellers in {place} report that the winner sold out within a day of the announcement.",
    "A special mention went to {book}, a {genre} that several judges called the surprise of the year.",
};

// Every sentence repeats {theperiodical}, so each can stand alone or beside the others, provided
// that all of them get the same title. {place} also appears in two of them, once as the home of
// the magazine and once as the area around its libraries.
constexpr std::string_view Periodical[] = {
    "{theperiodical} appears four times a year and covers new fiction with {adj} enthusiasm.",
    "Each issue of {theperiodical} carries a long interview, a dozen reviews and a crossword of fiendish difficulty.",
    "{theperiodical} is run by volunteers from a back room in {place}, and it shows in the best possible way.",
    "The letters page of {theperiodical} is worth the subscription on its own.",
    "This quarter {theperiodical} has a special section on books about {topic}.",
    "Back numbers of {theperiodical} can be found in most libraries around {place}.",
};

// Each sentence speaks as a reader in the first person and can open a letter by itself. Some do
// not combine well: one thanks the magazine for recommending {book}, another disputes the verdict
// on {book}.
constexpr std::string_view Letter[] = {
    "I have just finished {book} on your recommendation and I wanted to say thank you.",
    "Your piece on reading aloud brought back every winter evening of my childhood.",
    "May I disagree, gently, with your reviewer's verdict on {book}?",
    "Our reading group in {place} meets on the first Tuesday of the month and would welcome new members.",
    "I keep every issue and read them again in the {season}, which I suppose makes me a fan.",
    "Could you please print more about {topic}? There must be others who feel as I do.",
    "I found a copy of {book} in a box of old paperbacks at a jumble sale, and it was the best ten pence I ever spent.",
};

// Each entry is a complete item, even where it has two or three sentences, and should be printed
// whole: "The fine has been forgiven" means nothing without the overdue book before it.
constexpr std::string_view Shorts[] = {
    "\"I only came in for a map,\" said the man at the counter, and he left with four novels and no map.",
    "Keep a pencil in every book you are reading; the margins are there for a reason.",
    "The oldest book on loan from the library in {place} was due back forty-one years ago. The fine has been forgiven.",
    "A reader in {place} uses a pressed leaf as a bookmark and has now read through an entire autumn.",
    "Paperbacks stored upright last longer than paperbacks stacked in towers, though towers are more fun.",
    "{author} keeps a notebook of overheard sentences and swears that half of them end up in print.",
    "The bookshop cat at {shop} has its own shelf and, reportedly, its own opinions.",
    "Dust jackets were once meant to be thrown away. Collectors now pay more for the jacket than for the book.",
    "The library in {place} lends more than books: a telescope, a sewing machine and a cake tin.",
    "Read the last page first if you must, but please do not tell the rest of us.",
    "One reader writes that she has read {book} aloud to her dog three times. The dog's view is not recorded.",
    "A well-placed bookmark is a promise to come back.",
    "At {shop} the second-hand shelf is arranged by colour, which confuses everybody and delights the children.",
    "Spotted on the bus to {place}: four passengers, four books, not one of them the same.",
    "A café in {place} gives a free cup of tea to anyone reading a book of poems.",
    "{author} says the secret of a long reading life is a good lamp and a bad television.",
};

// There are no slots in these sentences. "Below" assumes that the listing of shops and clubs comes
// after them, and the pointer to the address relies on the information article keeping the title
// quoted here.
constexpr std::string_view Directory[] = {
    "Quirevale may be copied freely, and the shops, libraries and clubs below pass it on to their readers.",
    "If you would like your shop or club to be listed, write to us at the address under Important Quirevale Info.",
    "Most of the places listed will copy the issue files for you if you bring your own disk.",
    "Our thanks to everyone who keeps a copy by the till; it is how most of our readers find us.",
};

// The text assumes that at least one earlier issue exists. "That issue" in the last sentence needs
// a particular issue to have been named before it, and the mention of the Distribution Directory
// must match the title of that article.
constexpr std::string_view BackIssue[] = {
    "Every earlier issue is still available, and each one is complete in its single file.",
    "Ask at any of the places in the Distribution Directory, or send us a disk and a stamped envelope.",
    "Issues may be copied freely as long as the files are passed on unchanged.",
    "Readers tell us that the back issues are as good a read the second time round, and we are not about to argue.",
    "A few readers keep every issue on one disk, which we take as the highest compliment.",
    "Some of the shops in the directory keep a full set for customers to copy.",
    "The reviews in that issue still stand, and most of the books are still in print.",
};

// The second sentence promises that the answers stand further down the menu, so an issue that uses
// it has to place the answers after the questions.
constexpr std::string_view QuizIntro[] = {
    "Test your memory of the classics with this issue's questions.",
    "No peeking: the answers are in their own article further down the menu.",
    "Score one point for each correct answer and a bonus point for knowing the author's middle name.",
};

// "Ten or more is a fine score" presumes a quiz of more than ten questions. The remarks about last
// time and last issue's winner presume an earlier quiz, so they do not suit a first issue.
constexpr std::string_view QuizClosing[] = {
    "Readers who scored full marks last time are asked, kindly, to give everyone else a chance.",
    "How did you do? Ten or more is a fine score; fewer than five means a happy winter of reading ahead.",
    "We are always glad of new questions; send yours to the address under Important Quirevale Info.",
    "Last issue's winner answered every question correctly and asked for a harder quiz. We are working on it.",
    "Questions are checked twice, but if you catch us out, we would love to hear about it.",
};

constexpr std::string_view Verse[] = {
    "A lamp, a chair, a page to turn,",
    "a kettle singing on the hob;",
    "the winter has its lessons learned",
    "and reading is the evening's job.",
    "We gathered words like autumn leaves",
    "and pressed them in a paper book;",
    "the reader finds them, and believes,",
    "and keeps them safe in every nook.",
    "So here's to shelves that bend and sigh,",
    "to spines gone white from being read,",
    "to every story passing by",
    "and every chapter left unsaid.",
    "Fourteen times the disk went round,",
    "fourteen times the pages turned;",
    "and every time a reader found",
    "some little thing they had not learned.",
};

// ---------------------------------------------------------------------------
// Headlines

constexpr std::string_view NewsHeads[] = {
    "{place} Library Opens a New Reading Room",
    "{publisher} Announces a Paperback Series",
    "The {place} Book Fair Returns",
    "A Bookshop Reopens on the High Street in {place}",
    "Readers Vote {book} Their Favourite",
    "{author} Sets Out on a Reading Tour",
    "Mobile Library Adds a Second Van",
    "A Poetry Festival for {place}",
};

// Every headline holds {book} because the film sentences leave the title out. With the longest
// title, of 29 characters, "A Stage Version of {book}" comes to 48, which still fits in TextWidth.
constexpr std::string_view FilmHeads[] = {
    "{book} Comes to the Screen",
    "On Television: {book}",
    "A Stage Version of {book}",
    "Now Filming: {book}",
};

// Some of these prizes are for poetry, children's books or a first novel, but the award sentences
// speak of "{book} by {author}" without a genre, so they can follow each of them.
constexpr std::string_view AwardHeads[] = {
    "The {place} Prize for Fiction",
    "The Golden Quill for a First Novel",
    "The Lantern Medal for Children's Books",
    "The {publisher} Award for Poetry",
    "The Readers' Choice Award",
};

// Headings for the short items. There are ten of these and sixteen items, so the two lists cannot
// be paired by index; a heading such as "Quote of the Month" may stand above an item that is not a
// quotation.
constexpr std::string_view ShortHeads[] = {
    "Overheard at the Lending Desk",
    "Quote of the Month",
    "A Tip for Tidy Shelves",
    "Did You Know?",
    "From the Mailbag",
    "Bookmark of the Month",
    "Spotted in {place}",
    "Shelf Life",
    "A Word to the Wise",
    "Small Print",
};

// In reading order, so index k holds chapter k + 1: index 0 is "Chapter One" and index 11 "Chapter
// Twelve". A serial that runs past twelve parts needs more entries here, or its caller must stop
// at the end of the list.
constexpr std::string_view Chapters[] = {
    "Chapter One",   "Chapter Two",   "Chapter Three", "Chapter Four",  "Chapter Five",
    "Chapter Six",   "Chapter Seven", "Chapter Eight", "Chapter Nine",  "Chapter Ten",
    "Chapter Eleven", "Chapter Twelve",
};

// ---------------------------------------------------------------------------
// Important Quirevale Info

constexpr InfoPiece Info[] = {
    {"Welcome",              "This is Quirevale #{issue}, our {theme} issue, a magazine about books that comes to you on disk."},
    {"Reading this issue",   "Choose an article from the menu with the arrow keys and press Enter. In an article, the arrows move one line, PgUp and PgDn a page, Home and End jump to the top and the bottom, and Esc returns to the menu."},
    {"Passing it on",        "Quirevale may be copied and given away freely, as long as every file is passed on unchanged."},
    {"Writing for us",       "We welcome reviews, letters, trivia questions and news from readers' groups. Short pieces are best."},
    {"Where to find us",     "Letters reach us at Quirevale, 14 Pellam Row, Ashgrove. We read every one, even if we cannot answer them all."},
    {"About the files",      "Each issue is one plain text file; the reader carries the contents of every issue and needs nothing else."},
    {"Coming next",          "Quirevale #{nextissue} will be our {nexttheme} issue. Reviews for it are welcome until the end of the month."},
};

// ---------------------------------------------------------------------------
// Trivia

constexpr TriviaPair Trivia[] = {
    {"Who wrote \"Moby-Dick\"?",                              "Herman Melville"},
    {"In which city does most of \"Oliver Twist\" take place?", "London"},
    {"What is the name of Don Quixote's horse?",              "Rocinante"},
    {"Who wrote \"Pride and Prejudice\"?",                    "Jane Austen"},
    {"Which poet wrote \"The Raven\"?",                       "Edgar Allan Poe"},
    {"What is Jane Eyre's work at Thornfield Hall?",          "She is the governess"},
    {"Who is Sherlock Holmes's landlady?",                    "Mrs Hudson"},
    {"Which novel begins \"It was the best of times\"?",      "A Tale of Two Cities"},
    {"Who wrote \"The Time Machine\"?",                       "H. G. Wells"},
    {"What does Phileas Fogg wager he can do?",               "Go round the world in eighty days"},
    {"Who created the detective C. Auguste Dupin?",           "Edgar Allan Poe"},
    {"What is the ship called in \"Treasure Island\"?",       "The Hispaniola"},
    {"Who wrote \"Little Women\"?",                           "Louisa May Alcott"},
    {"Which sisters wrote as Currer, Ellis and Acton Bell?",  "The Brontës"},
    {"What is Mr Darcy's first name?",                        "Fitzwilliam"},
    {"Who wrote \"Frankenstein\"?",                           "Mary Shelley"},
    {"What does Captain Ahab hunt?",                          "A white whale"},
    {"Who wrote the poem \"Daffodils\"?",                     "William Wordsworth"},
    {"Which author created the land of Lilliput?",            "Jonathan Swift"},
    {"What is the name of Tom Sawyer's aunt?",                "Aunt Polly"},
    {"Who wrote \"War and Peace\"?",                          "Leo Tolstoy"},
    {"Which play asks \"To be, or not to be\"?",              "Hamlet"},
    {"Who wrote \"Twenty Thousand Leagues Under the Sea\"?",  "Jules Verne"},
    {"Which story features the ghost of Jacob Marley?",       "A Christmas Carol"},
    {"What is the name of Robinson Crusoe's companion?",      "Friday"},
    {"Who wrote \"The Canterbury Tales\"?",                   "Geoffrey Chaucer"},
    {"Which novelist was born Mary Ann Evans?",               "George Eliot"},
    {"Which novel begins \"Happy families are all alike\"?",  "Anna Karenina"},
    {"Who wrote \"The Hound of the Baskervilles\"?",          "Arthur Conan Doyle"},
    {"What is Dr Jekyll's other self called?",                "Mr Hyde"},
    {"Who wrote \"Les Misérables\"?",                         "Victor Hugo"},
    {"Which poet wrote \"The Rime of the Ancient Mariner\"?", "Samuel Taylor Coleridge"},
    {"What is the family name of the sisters in \"Little Women\"?", "March"},
    {"Who wrote \"Madame Bovary\"?",                          "Gustave Flaubert"},
    {"In which country is \"Heidi\" set?",                    "Switzerland"},
    {"Who is the narrator of \"Moby-Dick\"?",                 "Ishmael"},
};

// clang-format on

} // namespace

// Looks up the words for a slot name given without braces: "place" matches the third row and gives
// the fifteen places. The search is linear, which is enough for fourteen rows.
Phrases SlotWords(std::string_view slot)
{
    for (const SlotList& list : Slots)
        if (list.Slot == slot) return list.Words;
    // An unknown name, including one like "thebook" that is not in the table, gives an empty list.
    // Callers must test for that before using Pick, whose draw takes a remainder by the size of
    // the list and cannot work with zero.
    return {};
}

// The arrays above are local to this file, and these constants are how other code reaches them.
// Their initialisers are constant expressions, so they are ready before any code runs at start-up.
// Pick takes a draw modulo the list size, so adding or removing one sentence changes which
// sentence a seed selects: a draw of 50 gives index 2 in a list of 24, but index 0 in a list of
// 25.
const Phrases GeneralSentences = General;
const Phrases ReviewSentences = Review;
// Pick keeps no record of what it returned, so two draws from these fourteen sentences can give
// the same one. A text that must not repeat itself has to remember the indices it has used.
const Phrases StorySentences = Story;
const Phrases NewsSentences = News;
// Because the sentences build on each other, code that shortens this list should keep the order
// and avoid dropping the card index sentence alone.
const Phrases FanSentences = Fan;
const Phrases FilmSentences = Film;
const Phrases AwardSentences = Award;
const Phrases PeriodicalSentences = Periodical;
const Phrases LetterSentences = Letter;
const Phrases ShortSentences = Shorts;
const Phrases DirectorySentences = Directory;
const Phrases BackIssueSentences = BackIssue;
const Phrases QuizIntroSentences = QuizIntro;
// Kept apart from the opening lines because "How did you do?" belongs after the questions.
const Phrases QuizClosingSentences = QuizClosing;
// One element is one printed line, commas included, so these are not material for Wrap: joining
// them would lose the line breaks of the poem.
const Phrases VerseLines = Verse;

// Headlines contain slots too and must be filled before they are measured or centred. The longest
// place name, of 14 characters, brings "A Bookshop Reopens on the High Street in {place}" to 55
// columns.
const Phrases NewsHeadlines = NewsHeads;
const Phrases FilmHeadlines = FilmHeads;
const Phrases AwardHeadlines = AwardHeads;
const Phrases ShortHeadlines = ShortHeads;
// Meant to be indexed by the number of the instalment; a random pick would put the chapters out of
// order.
const Phrases ChapterHeadings = Chapters;

// A span does not own its elements, but the array behind it lives as long as the program, so
// copies of the span stay valid. The pieces run from the welcome to the preview of the next issue,
// and their slots {issue}, {theme}, {nextissue} and {nexttheme} have no word lists, so the caller
// supplies the values. Several texts are far wider than TextWidth and need wrapping.
const std::span<const InfoPiece> InfoPieces = Info;
// Thirty-six pairs without slots. Questions and answers may be printed in separate articles, so
// both must be taken from the same indices in the same order. An answer does not identify its
// question: two questions share the answer "Edgar Allan Poe".
const std::span<const TriviaPair> TriviaPairs = Trivia;
// Both halves of a pair can contain slots, so the question needs filling as well as the answer.
const std::span<const InterviewPair> InterviewPairs = Interview;
