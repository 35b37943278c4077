#pragma once

#include <QHash>
#include <QString>

#include <bitset>
#include <vector>

namespace tq::db {
class Database;
}

namespace tq::synth {

using LevelSet = std::bitset<256>;

// The organisation levels a record can have (c904).
constexpr int kMaxLevel = 10;

// Cover columns that are whole numbers get the first value slots; the rules may
// read them (c904) but breaking a rule never changes them.
enum CoverSlot { SlotCode = 0, SlotCity = 1, SlotLevel = 2, CoverSlots = 3 };

struct Field {
    QString name; // lower case
    int slot = -1;
    int choices = 0; // 0: a count or amount; n: an answer coded 1..n (0 = unanswered)
    LevelSet levels;
    double typical = 10; // size of a count at scale 1, from the unit in the label
};

struct City {
    int id = 0;
    int code1 = 0;
    QString name;
    QString parent; // for counties: the prefecture or, below a placeholder, the province
    bool park = false;
};

struct Gate {
    int gate = -1;
    std::vector<int> dependents;
};

// What the generator knows of a survey database: the survey fields of
// dt_fieldlist with the value slots of a record, the levels each applies to
// and the kind of answer it takes; the gate questions; and the seats of
// CT_CityName by kind. Raises SynthError when the database lacks what a record
// needs.
class SurveyCatalogue {
public:
    explicit SurveyCatalogue(db::Database &db);
    // The text fields point into the catalogue itself.
    SurveyCatalogue(const SurveyCatalogue &) = delete;
    SurveyCatalogue &operator=(const SurveyCatalogue &) = delete;

    const std::vector<Field> &fields() const { return m_fields; } // survey fields holding whole numbers
    const std::vector<const Field *> &textFields() const { return m_textFields; }
    const std::vector<Gate> &gates() const { return m_gates; }
    // Slots of a record: the cover's, the fields', and one spare.
    int slotCount() const { return m_slotCount; }
    // The slot of a cover column or a survey field; -1 when there is none.
    int slotByName(const QString &lowerName) const { return m_slotByName.value(lowerName, -1); }
    // The slot of a name the fillers write ("z001"); the spare slot past the
    // end soaks up fields the catalogue lacks.
    int slotFor(const char *name) const;
    // The field in a slot past the cover's.
    const Field &fieldAt(int slot) const { return m_fields[std::size_t(m_fieldOfSlot[std::size_t(slot)])]; }

    const std::vector<City> &provinces() const { return m_provinces; }
    const std::vector<City> &prefectures() const { return m_prefectures; }
    const std::vector<City> &counties() const { return m_counties; }
    const std::vector<City> &parks() const { return m_parks; }

private:
    void loadFields(db::Database &db);
    void loadCities(db::Database &db);

    std::vector<Field> m_fields;
    std::vector<const Field *> m_textFields;
    std::vector<Field> m_textStore;
    std::vector<int> m_fieldOfSlot; // slot -> index in m_fields, -1 for cover slots
    QHash<QString, int> m_slotByName;
    std::vector<int> m_dense;
    int m_slotCount = CoverSlots;
    std::vector<Gate> m_gates;

    std::vector<City> m_provinces, m_prefectures, m_counties, m_parks;
};

} // namespace tq::synth
