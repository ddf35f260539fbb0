#pragma once
// The phone book of the card under test, driven as `orvix-cli phonebook` drives it (in this
// process), next to a model of the contacts the user expects. Writers racing each other are
// started together on two threads; what each reported must be what the file shows afterwards.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvix::model {

enum class PhoneBookRace {
    kTwoAddsAtTheLimit,  // the book holds one contact less than it may
    kTwoEditsOfOneContact,
    kEditAndDeleteOfOneContact,
};

class CardPhoneBook {
public:
    // `hasPhoneBook`: the card's type keeps one (else every write must be refused).
    CardPhoneBook(std::filesystem::path cardRoot, bool hasPhoneBook);

    void Add(const std::string& name, const std::string& number);
    void Edit(int choice, const std::string& name);
    void Delete(int choice);
    void Race(PhoneBookRace race, int choice);

    void Check() const;

private:
    struct Entry {
        int64_t index = -1;
        std::string name;
        std::string number;
        bool inUse = true;
    };

    int Run(const std::vector<std::string>& args) const;
    std::vector<int> InUse() const;
    std::vector<Entry> ReadBack() const;

    std::filesystem::path card_;
    bool hasPhoneBook_;
    std::vector<Entry> entries_;  // every record of PhoneBook.dat, in file order
};

}  // namespace orvix::model
