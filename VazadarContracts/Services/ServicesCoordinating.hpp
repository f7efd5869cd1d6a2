#pragma once
// The services helper's client: starts or adopts the helper and sends it the current facts.
namespace vazadar {

class ServicesCoordinating {
public:
    virtual ~ServicesCoordinating();

    // Writes the developer-mode flag into the facts the client sends when it connects.
    virtual void setDeveloperMode(bool enabled) = 0;
    virtual void startOrAdoptHelper() = 0;
    // Sends the current facts to the helper.
    virtual void configure() = 0;
};

}  // namespace vazadar
