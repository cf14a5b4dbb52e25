// Stands in for the user in front of message boxes: records every box and
// answers it, for as long as it lives.
#pragma once

#include "platform/ui/message_box.h"
#include "resources/dialog_templates.h"

#include <QStringList>
#include <vector>

class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK) {
        m_previous = SetMessageBoxHook([this, answer](const MessageBoxRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHook(m_previous); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    QStringList Texts() const {
        QStringList texts;
        for (const MessageBoxRequest& request : requests)
            texts << request.text;
        return texts;
    }

    std::vector<MessageBoxRequest> requests;

private:
    MessageBoxHook m_previous;
};
