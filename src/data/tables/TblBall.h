#pragma once
// One ball size (table "t_ball"; index 1 is the smallest, a ball of index i splits into two of
// index i − 1), and its reader: rows by `index`.
#include <string>
#include <tuple>
#include <vector>

#include "data/Defines.h"
#include "data/TableReader.h"

struct TblBall {
    int index = 0;
    std::string resourcesPath;
    std::string resourcesName;
    float moveSpeed = 0;
    float timeBeforeDrop = 0;
    int point = 0;  // spawn points the ball is worth
    float cameraShakeAmountForDestroyed = 0;
    float cameraShakeAmount = 0;
    float cameraShakeDuration = 0;
    int childCount = 0;  // not read
    float particleCircleMinSize = 0;
    float particleCircleMaxSize = 0;
    float particleDustMinSize = 0;
    float particleDustMaxSize = 0;

    static constexpr auto Fields() {
        using R = TblBall;
        using JsonFields::Field;
        return std::tuple{
            Field{"index", &R::index},
            Field{"resourcesPath", &R::resourcesPath},
            Field{"resourcesName", &R::resourcesName},
            Field{"moveSpeed", &R::moveSpeed},
            Field{"timeBeforeDrop", &R::timeBeforeDrop},
            Field{"point", &R::point},
            Field{"cameraShakeAmountForDestroyed", &R::cameraShakeAmountForDestroyed},
            Field{"cameraShakeAmount", &R::cameraShakeAmount},
            Field{"cameraShakeDuration", &R::cameraShakeDuration},
            Field{"childCount", &R::childCount},
            Field{"particleCircleMinSize", &R::particleCircleMinSize},
            Field{"particleCircleMaxSize", &R::particleCircleMaxSize},
            Field{"particleDustMinSize", &R::particleDustMinSize},
            Field{"particleDustMaxSize", &R::particleDustMaxSize},
        };
    }
};

class TblBallReader : public TableReader<TblBall> {
public:
    static constexpr const char* kTableName = "t_ball";
    TblBallReader() : TableReader(std::string(Defines::PATH_TableDatas), kTableName) {}

    // nullptr, with a diagnostic, when no ball has that index.
    const TblBall* GetTblBall(int ballIndex) const;
    int GetTblBallCount() const { return static_cast<int>(_rows.Count()); }

protected:
    void OnTableLoaded(std::vector<TblBall> tableDatas) override;

private:
    KeyedRows<int, TblBall> _rows;
};
