/*
 * Keeps the program's translatable words. A fixed table gives each key its section, capacity and
 * built-in text. A list of entries, built on first use, holds the text currently in force.
 * Vocabulary reads a text, SetVocabulary replaces one cut to its key's capacity, and
 * ResetVocabulary brings every entry back to its built-in text. Lookups pass both sides through
 * Trim and compare without regard to case, so callers need not match the table's spacing or
 * capitalisation. The state is function-local static data shared by all callers, with no locking.
 */
#include "common/vocabulary.h"

#include "common/text.h"

namespace corv {

namespace {

// Pairs a key from the static table with its current text. Key points into the vector that
// VocabularyKeys builds once and never changes, so the pointer stays valid for the rest of the
// program.
struct Entry {
  const VocabularyKey* Key;
  std::string Text;
};

}  // namespace

// The table is a function-local static, built on the first call and returned by reference. Its
// order sets the order of Entries, and so decides which entry a lookup finds first if two keys
// compare equal after trimming and case folding.
const std::vector<VocabularyKey>& VocabularyKeys() {
  // Section, key, capacity in characters, built-in text.
  static const std::vector<VocabularyKey> keys{
      {"Common", "CmtMonday2", 2, "Mo"},
      {"Common", "CmtTuesday2", 2, "Di"},
      {"Common", "CmtWednesday2", 2, "Mi"},
      {"Common", "CmtThursday2", 2, "Do"},
      {"Common", "CmtFriday2", 2, "Fr"},
      {"Common", "CmtSaturday2", 2, "Sa"},
      {"Common", "CmtSunday2", 2, "So"},
      {"Common", "CmtError", 10, "Fehler"},
      {"Common", "CmtCancel", 10, "Abbrechen"},
      {"Common", "CmtSelect", 10, "Auswahl"},
      {"Common", "CmtHelp", 10, "Hilfe"},
      {"Common", "CmtKey", 10, "Taste"},
      {"Common", "CmtPage", 10, "Seite"},
      {"Common", "CmtSearch", 10, "Suchen"},
      {"Common", "CmtSort", 10, "Sortieren"},
      {"Common", "CmtIgnored", 10, "ignoriert"},
      {"Common", "CmtActive", 10, "aktiv"},
      {"Common", "CmtInactive", 10, "inaktiv"},
      {"Common", "CmtYes", 10, "Ja"},
      {"Common", "CmtNo", 10, "Nein"},
      {"Common", "CmtOn", 10, "ein"},
      {"Common", "CmtIs", 10, "ist"},
      {"Common", "CmtOff", 10, "aus"},
      {"Common", "CmtAnd", 10, "und"},
      {"Common", "CmtOr", 10, "oder"},
      {"Common", "CmtFrom", 10, "von"},
      {"Common", "CmtTo", 10, "bis"},
      {"Common", "CmtFor", 10, "für"},
      {"Common", "CmtPer", 10, "pro"},
      {"Common", "CmtOf", 10, "von"},
      {"Common", "CmtWith", 10, "mit"},
      {"Common", "CmtWithout", 10, "ohne"},
      {"Common", "CmtNot", 10, "nicht"},
      {"Common", "CmtOnly", 10, "nur"},
      {"Common", "CmtAvailable", 10, "verfügbar"},
      {"Common", "CmtAll", 10, "alle"},
      {"Common", "CmtMonth", 10, "Monat"},
      {"Common", "CmtMonths", 10, "Monate"},
      {"Common", "CmtYear", 10, "Jahr"},
      {"Common", "CmtCalendar", 10, "Kalender"},
      {"Common", "CmtMonday", 10, "Montag"},
      {"Common", "CmtTuesday", 10, "Dienstag"},
      {"Common", "CmtWednesday", 10, "Mittwoch"},
      {"Common", "CmtThursday", 10, "Donnerstag"},
      {"Common", "CmtFriday", 10, "Freitag"},
      {"Common", "CmtSaturday", 10, "Samstag"},
      {"Common", "CmtSunday", 10, "Sonntag"},
      {"Common", "CmtColumn", 10, "Spalte"},
      {"Common", "CmtRow", 10, "Zeile"},
      {"Common", "CmtData", 10, "Daten"},
      {"Common", "CmtGraphics", 10, "Grafik"},
      {"Common", "CmtPossible", 10, "möglich"},
      {"Common", "CmtInvalid", 10, "ungültig"},
      {"Common", "CmtUnknown", 10, "unbekannt"},
      {"Common", "CmtStarted ", 10, "gestartet"},
      {"Common", "CmtFinished ", 10, "beendet"},
      {"Common", "CmtNum", 10, "Nr."},
      {"Common", "CmtFree", 10, "frei"},
      {"Common", "CmtClose", 10, "Schließen"},
      {"Common", "CmtPrint", 10, "Drucken"},
      {"Common", "CmtLoad", 10, "Laden"},
      {"Common", "CmtRead", 10, "Lesen"},
      {"Common", "CmtReading", 10, "lese"},
      {"Common", "CmtSave", 10, "Speichern"},
      {"Common", "CmtSaving", 10, "speichere"},
      {"Common", "CmtLanguage", 10, "Sprache"},
      {"Common", "CmtAscending", 15, "aufsteigend"},
      {"Common", "CmtDescending", 15, "absteigend"},
      {"Common", "CmtOpen", 15, "Öffnen"},
      {"Common", "CmtClosed", 15, "geschlossen"},
      {"Common", "CmtSaveAs", 15, "Speichern unter"},
      {"Common", "CmtContents", 20, "Inhalt"},
      {"Common", "CmtHelpWindow", 20, "Hilfefenster"},
      {"Common", "CmtResult", 20, "Ergebnis"},
      {"Common", "CmtCommands", 20, "Befehle"},
      {"Common", "CmtEnlarged", 20, "vergrößert"},
      {"Common", "CmtView", 20, "Ansicht"},
      {"Common", "CmtSearchFirst", 20, "Suche Erstes"},
      {"Common", "CmtSearchNext", 20, "Suche Nächstes"},
      {"Common", "CmtTagged", 20, "markiert"},
      {"Common", "CmtReady", 20, "Fertig"},
      {"Common", "CmtClosing", 20, "Beenden ....."},
      {"Common", "CmtStopped", 20, "angehalten"},
      {"Common", "CmtStandard", 20, "Standard"},
      {"Common", "CmtDetails", 20, "Details"},
      {"Common", "CmtInterval", 20, "Intervall"},
      {"Common", "CmtIntervals", 20, "Intervalle"},
      {"Common", "CmtDate", 20, "Datum"},
      {"Common", "CmtTime", 20, "Zeit"},
      {"Common", "CmtSecond", 20, "Sekunde"},
      {"Common", "CmtSeconds", 20, "Sekunden"},
      {"Common", "CmtMinute", 20, "Minute"},
      {"Common", "CmtMinutes", 20, "Minuten"},
      {"Common", "CmtHour", 20, "Stunde"},
      {"Common", "CmtHours", 20, "Stunden"},
      {"Common", "CmtDay", 20, "Tag"},
      {"Common", "CmtDays", 20, "Tage"},
      {"Common", "CmtMonth1", 20, "Januar"},
      {"Common", "CmtMonth2", 20, "Februar"},
      {"Common", "CmtMonth3", 20, "März"},
      {"Common", "CmtMonth4", 20, "April"},
      {"Common", "CmtMonth5", 20, "Mai"},
      {"Common", "CmtMonth6", 20, "Juni"},
      {"Common", "CmtMonth7", 20, "Juli"},
      {"Common", "CmtMonth8", 20, "August"},
      {"Common", "CmtMonth9", 20, "September"},
      {"Common", "CmtMonth10", 20, "Oktober"},
      {"Common", "CmtMonth11", 20, "November"},
      {"Common", "CmtMonth12", 20, "Dezember"},
      {"Common", "CmtEntry", 20, "Eintrag"},
      {"Common", "CmtEntries", 20, "Einträge"},
      {"Common", "CmtDeleteEntry", 20, "Eintrag löschen"},
      {"Common", "CmtInsertEntry", 20, "Eintrag einfügen"},
      {"Common", "CmtHasChanged", 20, "wurde geändert"},
      {"Common", "CmtMeasurements", 20, "Messungen"},
      {"Common", "CmtProgram", 20, "Programm"},
      {"Common", "CmtFile", 20, "Datei"},
      {"Common", "CmtFiles", 20, "Dateien"},
      {"Common", "CmtPath", 20, "Pfad"},
      {"Common", "CmtDirectory", 20, "Verzeichnis"},
      {"Common", "CmtDirectories", 20, "Verzeichnisse"},
      {"Common", "CmtDelete", 20, "löschen"},
      {"Common", "CmtDeleted", 20, "gelöscht"},
      {"Common", "CmtCopy", 20, "kopieren"},
      {"Common", "CmtOverwrite", 20, "überschreiben"},
      {"Common", "CmtIsEmpty", 20, "ist leer"},
      {"Common", "CmtIsTooLarge", 20, "ist zu groß"},
      {"Common", "CmtSwitchTo", 20, "wechseln zu"},
      {"Common", "CmtProgramAborted", 30, "Programm abgebrochen"},
      {"Common", "CmtCancelByESC", 30, "Abbruch mit ESC"},
      {"Common", "CmtCancelProcess", 30, "Vorgang abbrechen"},
      {"Common", "CmtProcessCancelled", 30, "Vorgang abgebrochen"},
      {"Common", "CmtPleaseWait", 30, "Bitte warten ..."},
      {"Common", "CmtWildcard", 30, "Platzhalter"},
      {"Common", "CmtQuitProgram", 30, "Programm beenden"},
      {"Common", "CmtExistsAlready", 30, "existiert bereits"},
      {"Common", "CmtNotExists", 30, "existiert nicht"},
      {"Common", "CmtNotFound", 30, "nicht gefunden."},
      {"Common", "CmtCantChange", 30, "kann nicht geändert werden"},
      {"Common", "CmtCantOpenFile", 30, "kann nicht geöffnet werden"},
      {"Common", "CmtCantWriteFile", 30, "kann nicht geschrieben werden."},
      {"Common", "CmtConfiguration", 30, "Konfiguration"},
      {"Common", "CmtConfigFile", 30, "Konfigurationsdatei"},
      {"Common", "CmtInputFilename", 30, "Dateinamen eingeben"},
      {"Common", "CmtHeapError", 40, "Nicht genügend Speicher"},
      {"Common", "CmtWaitForAnyKey", 40, "Weiter mit beliebiger Taste"},
      {"Common", "CmtIncorrectFormat", 40, "weist ein inkorrektes Format auf."},
      {"Common", "CmtSavingConfig", 40, "Konfiguration wird gespeichert"},
      {"Common", "CmtAbandonChanges", 40, "Änderungen verwerfen ?"},
      {"Common", "CmtCantCreateDir", 50, "Dies Directory kann nicht angelegt werden!"},
      {"Common", "CmtFileAppend", 50, "An Datei anhängen"},
      {"Common", "CmtOSSystem", 50, "Operatingsystem"},
      {"NETWORK", "CmtAddress", 10, "Adresse"},
      {"NETWORK", "CmtAddresses", 10, "Adressen"},
      {"NETWORK", "CmtIPNet", 10, "IP-Netz"},
      {"NETWORK", "CmtIPNets", 10, "IP-Netze"},
      {"NETWORK", "CmtPacket", 10, "Paket"},
      {"NETWORK", "CmtPackets", 10, "Pakete"},
      {"NETWORK", "CmtMacAddress", 20, "MAC-Adresse"},
      {"NETWORK", "CmtIPAddress", 20, "IP-Adresse"},
      {"NETWORK", "CmtMacAddresses", 20, "MAC-Adressen"},
      {"NETWORK", "CmtIPAddresses", 20, "IP-Adressen"},
      {"NETWORK", "CmtNetMask", 20, "IP-Netzmaske"},
      {"NETWORK", "CmtProtocol", 20, "Protokoll"},
      {"NETWORK", "CmtReceived", 20, "empfangen"},
      {"NETWORK", "CmtSent", 20, "gesendet"},
      {"NETWORK", "CmtUnknownAddress", 30, "unbekannte Adresse"},
      {"NETWORK", "CmtTypefield", 30, "Typfeld"},
      {"NETWORK", "CmtTypefields", 30, "Typfelder"},
  };
  // Every call returns the same vector, so the addresses of its elements can be kept.
  return keys;
}

namespace {

// On first use, copies each key's built-in text into a mutable entry, one per key in table order.
// The first call to Vocabulary, SetVocabulary or ResetVocabulary triggers it.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries = [] {
    std::vector<Entry> e;
    // k is a reference into the static table, so &k stores the table element's own address.
    for (const VocabularyKey& k : VocabularyKeys()) e.push_back({&k, k.BuiltIn});
    return e;
  }();
  return entries;
}

// A linear scan over all entries. Both the wanted key and each table key pass through Trim before
// EqualsNoCase, so keys stored with a trailing space, such as "CmtStarted ", are compared in their
// trimmed form. An unknown key gives null, and nothing is added.
Entry* Find(std::string_view key) {
  const std::string wanted = Trim(key);
  for (Entry& e : Entries()) {
    if (EqualsNoCase(Trim(e.Key->Key), wanted)) return &e;
  }
  return nullptr;
}

}  // namespace

// An unknown key gives an empty string, which callers cannot tell apart from a key whose text was
// set to empty.
std::string Vocabulary(std::string_view key) {
  const Entry* e = Find(key);
  return e ? e->Text : std::string();
}

// Returns false and changes nothing when no key matches.
bool SetVocabulary(std::string_view key, std::string_view text) {
  Entry* e = Find(key);
  if (!e) return false;
  // The new text is cut with Utf8Left to the capacity the table gives in characters. CmtYes, for
  // example, allows 10.
  e->Text = Utf8Left(text, e->Key->Capacity);
  return true;
}

// Restores every entry from its key's BuiltIn text, undoing all SetVocabulary calls. It also
// builds the entries if none exist yet.
void ResetVocabulary() {
  for (Entry& e : Entries()) e.Text = e.Key->BuiltIn;
}

}  // namespace corv
