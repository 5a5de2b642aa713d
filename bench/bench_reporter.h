// The console table of a benchmark program that closes with a summary of its
// own: each row's fastest repetition is kept, since the others lost time to
// whatever else the machine was doing.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace xebench
{

class FastestRunReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
            {
                const std::string name = r.run_name.function_name;
                const double t = r.GetAdjustedRealTime();
                auto it = mTimes.find(name);
                if (it == mTimes.end() || t < it->second)
                    mTimes[name] = t;
            }
    }

protected:
    // Row name to its fastest time, in the row's own unit.
    std::map<std::string, double> mTimes;
};

} // namespace xebench
